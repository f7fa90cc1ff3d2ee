#include "platform/TrustedProgram.h"

#include <gtest/gtest.h>

#include <map>

namespace tavorix {
namespace {

using Facts = TrustedProgram::Facts;

// A small file system: every path with its facts; links are paths whose canonical path
// differs.
struct Tree {
    std::map<QString, Facts> entries;

    Tree() {
        for (const char* folder : {"/", "/usr", "/usr/bin", "/usr/sbin", "/usr/local",
                                   "/usr/local/bin", "/home", "/home/user"}) {
            addFolder(folder);
        }
        entries["/home/user"].owner = 1000;
    }
    void addFolder(const QString& path) { entries[path] = {path, 0, false, true}; }
    Facts& program(const QString& path, const QString& canonical = {}) {
        Facts& facts = entries[path];
        facts = {canonical.isEmpty() ? path : canonical, 0, false, true};
        if (!canonical.isEmpty())
            entries[canonical] = facts;
        return canonical.isEmpty() ? facts : entries[canonical];
    }
    TrustedProgram::Inspect inspect() const {
        return [this](const QString& path) -> std::optional<Facts> {
            const auto found = entries.find(path);
            if (found == entries.end())
                return std::nullopt;
            return found->second;
        };
    }
};

TEST(TrustedProgramTest, TakesOnlyWhatNobodyButRootCanChange) {
    const QStringList folders{"/usr/sbin", "/usr/bin", "/usr/local/bin"};
    struct Case {
        const char* name;
        void (*arrange)(Tree&);
        QString found;
    };
    const Case cases[] = {
        {"root's program in a system folder",
         [](Tree& t) { t.program("/usr/bin/v4l2loopback-ctl"); }, "/usr/bin/v4l2loopback-ctl"},
        {"a link followed to a root-owned file keeps its name",
         [](Tree& t) { t.program("/usr/sbin/v4l2loopback-ctl", "/usr/bin/v4l2loopback-ctl"); },
         "/usr/sbin/v4l2loopback-ctl"},
        {"owned by a user", [](Tree& t) { t.program("/usr/bin/v4l2loopback-ctl").owner = 1000; },
         ""},
        {"group or others may write",
         [](Tree& t) { t.program("/usr/bin/v4l2loopback-ctl").writableByOthers = true; }, ""},
        {"a folder above others may write",
         [](Tree& t) {
             t.program("/usr/bin/v4l2loopback-ctl");
             t.entries["/usr"].writableByOthers = true;
         },
         ""},
        {"a link into a user's home",
         [](Tree& t) {
             t.program("/usr/bin/v4l2loopback-ctl", "/home/user/v4l2loopback-ctl").owner = 0;
         },
         ""},
        {"not executable",
         [](Tree& t) { t.program("/usr/bin/v4l2loopback-ctl").executable = false; }, ""},
        {"a bad one is passed over for a good one",
         [](Tree& t) {
             t.program("/usr/sbin/v4l2loopback-ctl").owner = 1000;
             t.program("/usr/bin/v4l2loopback-ctl");
         },
         "/usr/bin/v4l2loopback-ctl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        c.arrange(tree);
        EXPECT_EQ(TrustedProgram::find("v4l2loopback-ctl", folders, tree.inspect()), c.found);
    }
}

TEST(TrustedProgramTest, NeverLooksInLocalFolders) {
    Tree tree;
    tree.program("/usr/local/bin/v4l2loopback-ctl");
    EXPECT_EQ(
        TrustedProgram::find("v4l2loopback-ctl", TrustedProgram::systemFolders(), tree.inspect()),
        "");
    for (const auto& folder : TrustedProgram::systemFolders())
        EXPECT_FALSE(folder.startsWith("/usr/local"));
}

TEST(TrustedProgramTest, FindsTheSystemsOwnShell) {
    // The real file system: /bin/sh is root's on every system this runs on.
    EXPECT_FALSE(TrustedProgram::find("sh").isEmpty());
}

}  // namespace
}  // namespace tavorix
