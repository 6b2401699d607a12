// Entry of the test programs built with a sanitizer: Qt Core only, so that the threads of the
// code under test are the only ones besides the test's own.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
