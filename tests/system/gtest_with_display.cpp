/*
 * Collects makers of environments while globals are initialised, then has main register the
 * display's environment ahead of theirs and run the tests.
 */
#include "gtest_with_display.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "virtual_display.h"

namespace {

class DisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        try {
            display_ = std::make_unique<VirtualDisplay>();
        } catch (const std::exception& e) {
            // A fatal failure here makes GoogleTest skip the tests rather than run them without a
            // display.
            FAIL() << "no virtual display: " << e.what();
        }
    }
    void TearDown() override { display_.reset(); }

private:
    std::unique_ptr<VirtualDisplay> display_;
};

// Filled while the test program's globals are initialised, before main.
std::vector<::testing::Environment* (*)()>& afterTheDisplay()
{
    // Being local, the list is built on first use, whatever order the source files' globals are
    // initialised in.
    static std::vector<::testing::Environment* (*)()> makers;
    return makers;
}

}  // namespace

void setUpAfterTheDisplay(::testing::Environment* (*make)())
{
    afterTheDisplay().push_back(make);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    unsetenv("MESA_GL_VERSION_OVERRIDE");
    ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);
    // GoogleTest takes ownership of each environment and deletes it.
    for (const auto make : afterTheDisplay())
        ::testing::AddGlobalTestEnvironment(make());
    return RUN_ALL_TESTS();
}
