// Telling the viewer's own memcheck errors from those of the libraries
// below it, on report excerpts shaped like the ones valgrind writes for this
// program.
#include <gtest/gtest.h>

#include <string>

#include "memcheck_triage.h"

namespace {

const char* const viewer = "/opt/build/emboss-cube";

std::string frame(const std::string& obj, const std::string& fn)
{
    return "    <frame>\n      <ip>0x1</ip>\n      <obj>" + obj + "</obj>\n      <fn>" + fn + "</fn>\n    </frame>\n";
}

std::string stack(const std::string& frames) { return "  <stack>\n" + frames + "  </stack>\n"; }

std::string error(const std::string& kind, const std::string& body)
{
    return "<error>\n  <unique>0x0</unique>\n  <kind>" + kind + "</kind>\n  <what>something</what>\n" + body +
           "</error>\n";
}

const std::string preload = "/usr/libexec/valgrind/vgpreload_memcheck-amd64-linux.so";
const std::string libc = "/usr/lib/x86_64-linux-gnu/libc.so.6";
const std::string loader = "/usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2";
const std::string driver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
const std::string glx = "/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0.0.0";
const std::string glut = "/usr/lib/x86_64-linux-gnu/libglut.so.3.12.0";

struct Case {
    const char* name;
    std::string xml;
    bool defect;
    bool viewers;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Triage : public ::testing::TestWithParam<Case> {};

TEST_P(Triage, BlamesTheViewerOnlyForItsOwn)
{
    const MemcheckReport report =
        parseMemcheckXml("<valgrindoutput>\n" + GetParam().xml + "</valgrindoutput>\n");
    ASSERT_TRUE(report.complete);
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(countsAsDefect(report.errors[0]), GetParam().defect);
    EXPECT_EQ(attributedTo(report.errors[0], viewer), GetParam().viewers) << describe(report.errors[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, Triage,
    ::testing::Values(
        // A pixel buffer the viewer forgot to free.
        Case{"ViewersLeak", error("Leak_DefinitelyLost",
                                  stack(frame(preload, "malloc") + frame(viewer, "readPixels") +
                                        frame(viewer, "LoadTGAImage") + frame(viewer, "main") + frame(libc, "__libc_start_main"))),
             true, true},
        // The driver's own block, made while the viewer's main created the window.
        Case{"DriversLeakBelowTheViewersMain",
             error("Leak_DefinitelyLost", stack(frame(preload, "calloc") + frame(driver, "") + frame(glx, "") +
                                                frame(glut, "glutCreateWindow") + frame(viewer, "main"))),
             true, false},
        // The C library's string compare in the loader, on the driver's behalf.
        Case{"LoaderReadForTheDriver",
             error("InvalidRead", stack(frame(loader, "strncmp") + frame(loader, "is_dst") + frame(libc, "dlopen") +
                                        frame(glx, "") + frame(viewer, "main")) +
                                      "  <auxwhat>Address is inside a block</auxwhat>\n" +
                                      stack(frame(preload, "malloc") + frame(loader, "_dl_new_object"))),
             true, false},
        // The driver reading past the end of a buffer the viewer allocated.
        Case{"DriverReadsPastTheViewersBuffer",
             error("InvalidRead", stack(frame(libc, "memcpy") + frame(driver, "") + frame(viewer, "LoadTGATexture")) +
                                      "  <auxwhat>Address is 0 bytes after a block</auxwhat>\n" +
                                      stack(frame(preload, "malloc") + frame(viewer, "readPixels"))),
             true, true},
        // The driver branching on bytes the viewer never wrote.
        Case{"UninitialisedBytesFromTheViewer",
             error("UninitCondition", stack(frame(driver, "")) +
                                          "  <auxwhat>Uninitialised value was created by a heap allocation</auxwhat>\n" +
                                          stack(frame(preload, "malloc") + frame(viewer, "readPixels"))),
             true, true},
        // A leak of the viewer's that is not definite is not counted.
        Case{"PossiblyLostIsNoDefect",
             error("Leak_PossiblyLost", stack(frame(preload, "malloc") + frame(viewer, "display"))), false, true},
        // A frame of unloaded code, without a file: not the viewer's.
        Case{"UnknownCodeIsNotTheViewers",
             error("Leak_DefinitelyLost", stack(frame(preload, "malloc") + frame("", "") + frame(viewer, "main"))),
             true, false}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(Triage, ReportCutShortIsNotComplete)
{
    const MemcheckReport report = parseMemcheckXml("<valgrindoutput>\n" + error("InvalidWrite", ""));
    EXPECT_FALSE(report.complete);
    EXPECT_EQ(report.errors.size(), 1u);
}

TEST(Triage, EscapedNamesAreRead)
{
    const MemcheckReport report = parseMemcheckXml(
        error("Leak_DefinitelyLost", stack(frame(preload, "operator new(unsigned long)") +
                                           frame(viewer, "std::vector&lt;float&gt;::push_back"))));
    ASSERT_EQ(report.errors.size(), 1u);
    ASSERT_EQ(report.errors[0].stacks.size(), 1u);
    EXPECT_EQ(report.errors[0].stacks[0][1].fn, "std::vector<float>::push_back");
}

} // namespace
