// The quillfont tests start the executable with QProcess and read pictures
// with QImage; both want a QCoreApplication, which gtest_main would not make.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
