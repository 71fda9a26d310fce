// quillfont: the Quillmarch fonts in and out of a ROM image from the command
// line. The commands live in the qfe_cli library (Cli.h).
#include "Cli.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunQuillfont(argc, argv, std::cout, std::cerr);
}
