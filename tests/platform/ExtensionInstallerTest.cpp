#include "platform/ExtensionInstaller.h"

#include <gtest/gtest.h>

#include <optional>

#include "fakes/FakeProcessRunner.h"

namespace tavorix {
namespace {

using fakes::FakeProcessRunner;

const QString installing = "Telepítés…";
const QString approval = "Engedélyezd: add meg a rendszergazdai jelszavadat a felugró ablakban.";
const QString completed = "A Tavorix kamera települt. Indítsd újra az appot.";
const QString afterRestart = "Újraindítás után lesz kész.";
const QString failed = "A telepítés nem sikerült: ";

ProcessRunner::Outcome exited(int code, const QString& errorOutput = {}) {
    return {ProcessRunner::Outcome::End::exited, code, errorOutput};
}

const ExtensionInstaller::Programs allPrograms{"/usr/bin/pkexec", "/usr/sbin/modprobe",
                                               "/usr/bin/v4l2loopback-ctl", "/usr/bin/mokutil"};

class ExtensionInstallerTest : public ::testing::Test {
protected:
    std::vector<FakeProcessRunner::Run> runs;
    LoopbackModule module;
    std::vector<QString> messages;     // every published change
    std::vector<QString> outputCalls;  // "release" and "resume", in order

    std::unique_ptr<ExtensionInstaller> make(ExtensionInstaller::Programs programs = allPrograms) {
        auto installer = std::make_unique<ExtensionInstaller>(
            ExtensionInstaller::Parts{std::make_unique<FakeProcessRunner>(runs),
                                      [this] { return module; },
                                      programs,
                                      {[this] { outputCalls.push_back("release"); },
                                       [this] { outputCalls.push_back("resume"); }}});
        QObject::connect(installer.get(), &ExtensionInstaller::messageChanged,
                         [this, raw = installer.get()] { messages.push_back(raw->message()); });
        return installer;
    }
    // The prompt opens, then the program ends.
    void answer(std::size_t run, const ProcessRunner::Outcome& outcome) {
        ASSERT_LT(run, runs.size());
        runs[run].handlers.started();
        runs[run].handlers.finished(outcome);
    }
    static LoopbackModule loaded(const char* version, std::vector<LoopbackModule::Device> devices) {
        LoopbackModule m;
        m.installed = m.loaded = true;
        m.version = QVersionNumber::fromString(version);
        m.devices = std::move(devices);
        return m;
    }
};

TEST_F(ExtensionInstallerTest, LoadsTheModuleWithItsDeviceWhenNotLoaded) {
    module.installed = true;
    auto installer = make();
    EXPECT_TRUE(installer->isBundled());
    EXPECT_TRUE(installer->message().isNull());

    installer->install();
    EXPECT_EQ(installer->message(), installing);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].program, "/usr/bin/pkexec");
    EXPECT_EQ(runs[0].arguments, QStringList({"/usr/sbin/modprobe", "v4l2loopback",
                                              "card_label=Tavorix", "exclusive_caps=1"}));

    runs[0].handlers.started();
    EXPECT_EQ(installer->message(), approval);
    runs[0].handlers.finished(exited(0));
    EXPECT_EQ(messages, (std::vector<QString>{installing, approval, completed}));
}

TEST_F(ExtensionInstallerTest, AddsADeviceWhereTheModuleOffersDynamicDevices) {
    module = loaded("0.13.2", {{10, "OBS Virtual Camera", true}});
    auto installer = make();
    installer->install();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments,
              QStringList({"/usr/bin/v4l2loopback-ctl", "add", "-n", "Tavorix", "-x", "1"}));
    answer(0, exited(0));
    EXPECT_EQ(installer->message(), completed);
}

TEST_F(ExtensionInstallerTest, ReloadsKeepingEveryDeviceWithoutDynamicDevices) {
    const std::vector<LoopbackModule::Device> devices{{10, "OBS Virtual Camera", true},
                                                      {11, "Dummy video device (0x0001)", false}};
    struct Case {
        const char* name;
        LoopbackModule module;
        ExtensionInstaller::Programs programs;
    };
    const Case cases[] = {
        {"0.12.7", loaded("0.12.7", devices), allPrograms},
        {"0.13 without its control program",
         loaded("0.13.1", devices),
         {"/usr/bin/pkexec", "/usr/sbin/modprobe", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runs.clear();
        module = c.module;
        auto installer = make(c.programs);
        installer->install();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].arguments, QStringList({"/usr/sbin/modprobe", "-r", "v4l2loopback"}));
        answer(0, exited(0));
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[1].program, "/usr/bin/pkexec");
        EXPECT_EQ(
            runs[1].arguments,
            QStringList({"/usr/sbin/modprobe", "v4l2loopback", "devices=3", "video_nr=10,11,-1",
                         "card_label=OBS Virtual Camera,Dummy video device (0x0001),Tavorix",
                         "exclusive_caps=1,0,1"}));
        EXPECT_EQ(installer->message(), approval);  // the second prompt
        answer(1, exited(0));
        EXPECT_EQ(installer->message(), completed);
    }
}

TEST_F(ExtensionInstallerTest, ABusyDeviceFailsTheReloadWithoutForcingIt) {
    module = loaded("0.12.7", {{10, "OBS Virtual Camera", true}});
    auto installer = make();
    installer->install();
    answer(0, exited(1, "modprobe: FATAL: Module v4l2loopback is in use.\n"));
    EXPECT_EQ(runs.size(), 1u);
    for (const auto& argument : runs[0].arguments)
        EXPECT_NE(argument, "-f");
    EXPECT_EQ(installer->message(),
              failed + "egy program épp használ egy virtuális kamerát; zárd be, és próbáld újra");
}

TEST_F(ExtensionInstallerTest, ASecureBootKeyPendingEnrolmentNeedsARestart) {
    const QString refused =
        "a Secure Boot nem fogadta el a v4l2loopback modul aláírását, és nincs függőben "
        "kulcsfelvétel";
    struct Case {
        const char* name;
        const char* modprobeError;
        std::optional<ProcessRunner::Outcome> mokutil;  // none: mokutil is not installed
        QString message;
    };
    const Case cases[] = {
        {"key pending",
         "modprobe: ERROR: could not insert 'v4l2loopback': Key was rejected by service\n",
         exited(0, "[key 1]\nSHA1 Fingerprint: 4a:6f\n"), afterRestart},
        {"required key pending",
         "modprobe: ERROR: could not insert 'v4l2loopback': Required key not available\n",
         exited(0, "[key 1]\nSHA1 Fingerprint: 4a:6f\n"), afterRestart},
        {"no key pending",
         "modprobe: ERROR: could not insert 'v4l2loopback': Key was rejected by service\n",
         exited(1, "MokNew is empty\n"), failed + refused},
        {"no mokutil",
         "modprobe: ERROR: could not insert 'v4l2loopback': Key was rejected by service\n",
         std::nullopt, failed + refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runs.clear();
        module.installed = true;
        auto programs = allPrograms;
        if (!c.mokutil)
            programs.mokutil.clear();
        auto installer = make(programs);
        installer->install();
        answer(0, exited(1, c.modprobeError));
        if (c.mokutil) {
            ASSERT_EQ(runs.size(), 2u);
            EXPECT_EQ(runs[1].program, "/usr/bin/mokutil");  // as the user, not through pkexec
            EXPECT_EQ(runs[1].arguments, QStringList({"--list-new"}));
            EXPECT_TRUE(installer->isInstalling());
            auto outcome = *c.mokutil;
            std::swap(outcome.output, outcome.errorOutput);  // what it printed went to stdout
            runs[1].handlers.finished(outcome);
        }
        EXPECT_EQ(installer->message(), c.message);
        EXPECT_FALSE(installer->isInstalling());
    }
}

TEST_F(ExtensionInstallerTest, FailuresCarryTheirReason) {
    struct Case {
        const char* name;
        ProcessRunner::Outcome outcome;
        QString reason;
    };
    const Case cases[] = {
        {"dismissed prompt", exited(126), "az engedélykérést bezártad"},
        {"not authorised",
         exited(127,
                "Error executing command as another user: Not authorized\n\nThis incident has "
                "been reported.\n"),
         "nincs jogosultság a telepítéshez"},
        {"no authentication agent",
         exited(127, "Error executing command as another user: No authentication agent found.\n"),
         "nem fut hitelesítő ügynök, ezért az engedélykérés nem jelent meg; jelentkezz be "
         "grafikus asztalra, és próbáld újra"},
        {"pkexec did not start",
         {ProcessRunner::Outcome::End::failedToStart, 0, {}},
         "a pkexec nem indult el"},
        {"pkexec crashed",
         {ProcessRunner::Outcome::End::crashed, 11, {}},
         "a pkexec váratlanul leállt"},
        {"module not installed",
         exited(1,
                "modprobe: FATAL: Module v4l2loopback not found in directory "
                "/lib/modules/6.1.0-18-amd64\n"),
         "modprobe: FATAL: Module v4l2loopback not found in directory "
         "/lib/modules/6.1.0-18-amd64"},
        {"silent failure", exited(3), "a(z) modprobe hibával állt le (kód: 3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runs.clear();
        auto installer = make();
        installer->install();
        ASSERT_EQ(runs.size(), 1u);
        if (c.outcome.end == ProcessRunner::Outcome::End::failedToStart) {
            runs[0].handlers.finished(c.outcome);
        } else {
            answer(0, c.outcome);
        }
        EXPECT_EQ(installer->message(), failed + c.reason);
    }
}

TEST_F(ExtensionInstallerTest, WithoutTheModuleItStillAsksAndReportsTheSystemsFailure) {
    auto installer = make();
    EXPECT_FALSE(installer->isBundled());
    installer->install();
    ASSERT_EQ(runs.size(), 1u);
    answer(0, exited(1, "modprobe: FATAL: Module v4l2loopback not found.\n"));
    EXPECT_EQ(installer->message(), failed + "modprobe: FATAL: Module v4l2loopback not found.");
}

TEST_F(ExtensionInstallerTest, FailsAtOnceWithoutPkexec) {
    module.installed = true;
    auto installer = make({"", "/usr/sbin/modprobe", ""});
    installer->install();
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(installer->message(), failed + "a pkexec nem található (a polkit csomag része)");
}

TEST_F(ExtensionInstallerTest, AFailedReloadAfterTheRemovalSaysTheDevicesAreGone) {
    module = loaded("0.12.7", {{10, "OBS Virtual Camera", true}});
    auto installer = make();
    installer->install();
    answer(0, exited(0));
    answer(1, exited(126));
    EXPECT_EQ(installer->message(),
              failed +
                  "az engedélykérést bezártad (a v4l2loopback modul ki lett véve, a "
                  "virtuális kamerák újra telepítéssel térnek vissza)");
}

TEST_F(ExtensionInstallerTest, NeverPassesALabelThatWouldChangeTheParameters) {
    module = loaded("0.12.7", {{10, "Evil,exclusive_caps=0", true}});
    auto installer = make();
    installer->install();
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(installer->message(),
              failed + "a(z) „Evil,exclusive_caps=0” virtuális kamera neve nem vihető át");
}

TEST_F(ExtensionInstallerTest, AnExistingDeviceCompletesAgainWithoutAsking) {
    module = loaded("0.12.7", {{10, "Tavorix", true}});
    auto installer = make();
    installer->install();
    installer->install();
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(messages, (std::vector<QString>{installing, completed, installing, completed}));
}

TEST_F(ExtensionInstallerTest, AnInstallationWhileOneRunsChangesNothing) {
    module = loaded("0.12.7", {{10, "OBS Virtual Camera", true}});
    auto installer = make();
    installer->install();
    runs[0].handlers.started();
    installer->install();  // during the first prompt
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_EQ(installer->message(), approval);
    runs[0].handlers.finished(exited(0));
    ASSERT_EQ(runs.size(), 2u);
    installer->install();  // between the two steps of the reload
    EXPECT_EQ(runs.size(), 2u);
    answer(1, exited(0));
    EXPECT_EQ(installer->message(), completed);
    EXPECT_FALSE(installer->isInstalling());

    // Once it is over, a new one may start.
    module = loaded("0.12.7", {{10, "OBS Virtual Camera", true}, {11, "Tavorix", true}});
    installer->install();
    EXPECT_EQ(messages.back(), completed);
    EXPECT_EQ(messages[messages.size() - 2], installing);
}

TEST_F(ExtensionInstallerTest, OurOwnOutputLetsGoOfItsDeviceForAReload) {
    struct Case {
        const char* name;
        LoopbackModule module;
        std::vector<ProcessRunner::Outcome> answers;
        std::vector<QString> calls;
    };
    const Case cases[] = {
        {"reload",
         loaded("0.12.7", {{10, "OBS Virtual Camera", true}}),
         {exited(0), exited(0)},
         {"release", "resume"}},
        {"removal refused",
         loaded("0.12.7", {{10, "OBS Virtual Camera", true}}),
         {exited(1, "modprobe: FATAL: Module v4l2loopback is in use.\n")},
         {"release", "resume"}},
        {"load refused",
         loaded("0.12.7", {{10, "OBS Virtual Camera", true}}),
         {exited(0), exited(126)},
         {"release", "resume"}},
        {"dynamic device", loaded("0.13.2", {{10, "OBS Virtual Camera", true}}), {exited(0)}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runs.clear();
        outputCalls.clear();
        module = c.module;
        auto installer = make();
        installer->install();
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            ASSERT_EQ(runs.size(), i + 1);
            // Released before the removal runs, and held until the installation ends.
            if (!c.calls.empty()) {
                EXPECT_EQ(outputCalls, std::vector<QString>{"release"});
            }
            answer(i, c.answers[i]);
        }
        EXPECT_EQ(outputCalls, c.calls);
        EXPECT_FALSE(installer->isInstalling());
    }
}

}  // namespace
}  // namespace tavorix
