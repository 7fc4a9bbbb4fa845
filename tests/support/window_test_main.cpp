// The window tests need the application object, the program's own, before any widget.

#include <gtest/gtest.h>

#include "ui/application.h"

int main(int argc, char** argv)
{
    dovev::TDovevApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
