// The program's own pictures and its look, drawn by code.
#pragma once

#include <QFont>
#include <QImage>

// Tahoma 11 px where installed, else the system's sans-serif at 11 px.
QFont EditorFont();

// The 500 x 426 picture the main window shows while no ROM is open.
QImage DrawMainPicture();

// The 159 x 141 picture of the About box.
QImage DrawAboutPicture();

// The program's icon, `size` x `size` pixels: a pixel "Q" on a font tile.
QImage DrawIcon(int size);
