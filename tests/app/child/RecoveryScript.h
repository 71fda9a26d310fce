// The edit the recovery tests make, in the editor killed and in the window
// that shows what a save before the kill would have written: a stroke in
// Main, a glyph added to Main's map, and a cell painted in Yellow, upright.
#pragma once

class TMainForm;

void PaintAndEditTheMap(TMainForm& form);
