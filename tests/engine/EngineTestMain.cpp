// The engine tests' program. Started with HoldOpenArgument it is instead the
// helper process that holds a file open for the sharing tests.
#include "TestSupport.h"
#include "framework/WinApp.h"

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], HoldOpenArgument) == 0) return HoldFileOpen(argc, argv);

    // The dialog takes its icon through the application object.
    CWinApp app;
    app.SetUp(::GetModuleHandleA(nullptr));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
