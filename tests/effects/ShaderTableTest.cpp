/*
 * Builds shader tables from chosen kernel definitions and checks which shaders each table has,
 * what it draws and what it logs. Definitions wraps every kernel in a maker that counts its own
 * calls, and ShaderTable::build gets those makers with a log callback. The tests then ask the
 * table for each shader through has and apply, using fixtureArguments for inputs that fit. The
 * counts show that a name is made at most once, and the last tests cover the shared table and the
 * agreement of the two instruction sets.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "KernelFixtures.h"
#include "effects/kernels/KernelRows.h"
#include "effects/kernels/ShaderTable.h"

namespace tavorix::testing {

namespace {

// Definitions of the program's kernels, with chosen ones failing, and a count of every make.
struct Definitions {
    std::vector<KernelDefinition> list;
    // The makers capture this pointer by value, so the counts stay alive in a table that outlasts
    // its Definitions, as happens in tableOf below.
    std::shared_ptr<std::map<std::string, int>> made =
        std::make_shared<std::map<std::string, int>>();

    void add(const std::string& name, const PlaneKernel& kernel, const std::string& failure = {}) {
        auto counts = made;
        list.push_back(
            {name, [counts, name, kernel, failure]() -> Result<PlaneKernel, std::string> {
                 // Counted before the outcome is chosen, so a failing make counts as well. The
                 // melt test relies on that to tell one failed attempt from several.
                 ++(*counts)[name];
                 if (!failure.empty())
                     return failure;
                 return kernel;
             }});
    }
};

PlaneKernel programKernel(const std::string& name) {
    // The left side is a std::string, so the comparison is by content and by the whole name.
    for (const KernelRows::Entry& entry : KernelRows::best().entries) {
        if (name == entry.name)
            return entry.kernel;
    }
    // A name without a row gives a value-initialised kernel. The whole-name test can therefore
    // define names such as "fire2", whose makers are expected never to run.
    return {};
}

std::vector<ShaderArgument> fixtureArguments(Shader shader) {
    const KernelFixtures& f = KernelFixtures::shared();
    std::vector<float> numbers;
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a Shader is added.
    switch (shader) {
        case Shader::dust:
        case Shader::pixels:
        case Shader::fireworks:
            numbers = {0.5f};
            break;
        case Shader::cartoon:
            break;
        case Shader::melt:
        case Shader::neon:
        case Shader::fire:
        case Shader::lightning:
            numbers = {0.5f, 1.0f};
            break;
    }
    return KernelFixtures::arguments(f.inputs(shader), numbers);
}

TEST(ShaderTableTest, WithoutDefinitionsEveryShaderGivesNothing) {
    std::vector<QString> log;
    const ShaderTable table =
        ShaderTable::build({}, [&](const QString& line) { log.push_back(line); });
    for (Shader shader : shaderTable.all()) {
        EXPECT_FALSE(table.has(shader));
        EXPECT_FALSE(table.apply(shader, KernelFixtures::extent(), fixtureArguments(shader)));
    }
    // A shader that was never defined is not an error: only a maker that fails writes a line.
    EXPECT_TRUE(log.empty());
}

TEST(ShaderTableTest, AMeltThatCannotBeMadeIsLoggedOnceAndTheOtherSevenWork) {
    Definitions definitions;
    for (const KernelRows::Entry& entry : KernelRows::best().entries) {
        definitions.add(entry.name, entry.kernel,
                        std::string(entry.name) == "melt" ? "ismeretlen függvény: wobble" : "");
    }
    std::vector<QString> log;
    const ShaderTable table =
        ShaderTable::build(definitions.list, [&](const QString& line) { log.push_back(line); });
    // The line joins the kernel's name and the maker's own error text, so both must come through
    // unchanged.
    EXPECT_EQ(log, std::vector<QString>{QStringLiteral(
                       "Tavorix: a(z) melt effekt nem fordítható: ismeretlen függvény: wobble")});
    for (Shader shader : shaderTable.all()) {
        EXPECT_EQ(table.has(shader), shader != Shader::melt);
        EXPECT_EQ(
            table.apply(shader, KernelFixtures::extent(), fixtureArguments(shader)).has_value(),
            shader != Shader::melt);
    }
    // A missing kernel is not made again, however often it is asked for.
    EXPECT_EQ((*definitions.made)["melt"], 1);
    // The has and apply calls in the loop came after the build, so a second line here would mean
    // that asking for a missing kernel logs again.
    EXPECT_EQ(log.size(), 1u);
}

TEST(ShaderTableTest, KernelsAreMatchedByTheirWholeName) {
    struct Case {
        std::vector<std::string> names;
        std::vector<Shader> present;
    };
    // "fire" is the start of "fireworks", so a prefix match would mix the two up. The last row
    // varies the case, the end and the leading space of real names, and none of them may match.
    const Case cases[] = {
        {{"fireworks"}, {Shader::fireworks}},
        {{"fire"}, {Shader::fire}},
        {{"fireworks", "fire"}, {Shader::fire, Shader::fireworks}},
        {{"Fire", "fire2", "firework", "neonx", " neon"}, {}},
    };
    for (const Case& c : cases) {
        Definitions definitions;
        for (const std::string& name : c.names)
            definitions.add(name, programKernel(name));
        const ShaderTable table = ShaderTable::build(definitions.list, [](const QString&) {});
        for (Shader shader : shaderTable.all()) {
            const bool expected =
                std::find(c.present.begin(), c.present.end(), shader) != c.present.end();
            EXPECT_EQ(table.has(shader), expected) << *shaderTable.raw(shader);
        }
        for (const std::string& name : c.names) {
            // A definition whose name belongs to no shader must be left unmade. Reading the map
            // with [] gives 0 for a name that was never counted.
            const bool isCase = shaderTable.fromRaw(name).has_value();
            EXPECT_EQ((*definitions.made)[name], isCase ? 1 : 0) << name;
        }
    }
}

TEST(ShaderTableTest, OnlyTheFirstDefinitionOfANameIsMade) {
    Definitions definitions;
    // The first definition fails and the second would succeed, so a table that fell back to the
    // later one would have neon.
    definitions.add("neon", programKernel("neon"), "első hiba");
    definitions.add("neon", programKernel("neon"));
    std::vector<QString> log;
    const ShaderTable table =
        ShaderTable::build(definitions.list, [&](const QString& line) { log.push_back(line); });
    EXPECT_FALSE(table.has(Shader::neon));
    // Both definitions count under the same key, so 1 means that the second maker never ran.
    EXPECT_EQ((*definitions.made)["neon"], 1);
    EXPECT_EQ(log.size(), 1u);
}

TEST(ShaderTableTest, ArgumentsThatDoNotFitTheKernelGiveNothing) {
    const ShaderTable& table = ShaderTable::shared();
    const Image frame = Image::fromPixelBuffer(KernelFixtures::shared().frame);
    const Rect e = KernelFixtures::extent();
    // Cartoon takes exactly two images. These calls give one too few, a number too many, and a
    // number where the second image belongs.
    EXPECT_FALSE(table.apply(Shader::cartoon, e, {frame}));
    EXPECT_FALSE(table.apply(Shader::cartoon, e, {frame, frame, 1.0}));
    EXPECT_FALSE(table.apply(Shader::cartoon, e, {frame, 1.0}));
    EXPECT_FALSE(table.apply(Shader::fireworks, e, {frame, frame, frame}));
    // The arguments here and in the next check are the ones that succeed at the end of the test,
    // so the extent alone causes the refusal.
    EXPECT_FALSE(table.apply(Shader::cartoon, Rect{}, {frame, frame}));
    EXPECT_FALSE(
        table.apply(Shader::cartoon, Image::constant(Color::clear()).extent(), {frame, frame}));
    EXPECT_TRUE(table.apply(Shader::cartoon, e, {frame, frame}));
}

TEST(ShaderTableTest, TheProcessHasEveryKernelInOneTable) {
    EXPECT_EQ(&ShaderTable::shared(), &ShaderTable::shared());
    for (Shader shader : shaderTable.all()) {
        const auto image = applyShader(shader, KernelFixtures::extent(), fixtureArguments(shader));
        // Stops the test on an empty result, since the next line dereferences the image.
        ASSERT_TRUE(image.has_value()) << *shaderTable.raw(shader);
        EXPECT_EQ(image->extent(), KernelFixtures::extent());
    }
}

// The baseline build (four lanes) and the AVX2 build (eight) compute the same pixels.
TEST(ShaderTableTest, BothInstructionSetsGiveTheSamePixels) {
    __builtin_cpu_init();
    // The wide kernels may use both extensions, and running them on a processor without either
    // would end the process with an illegal instruction.
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma"))
        GTEST_SKIP() << "no AVX2 here";
    const auto tableOf = [](const KernelRows& rows) {
        Definitions definitions;
        for (const KernelRows::Entry& entry : rows.entries)
            definitions.add(entry.name, entry.kernel);
        return ShaderTable::build(definitions.list, [](const QString&) {});
    };
    const ShaderTable baseline = tableOf(baselineKernelRows());
    const ShaderTable avx2 = tableOf(avx2KernelRows());
    for (Shader shader : shaderTable.all()) {
        const auto arguments = fixtureArguments(shader);
        const RenderedRgb a =
            renderedRgb(*baseline.apply(shader, KernelFixtures::extent(), arguments));
        const RenderedRgb b = renderedRgb(*avx2.apply(shader, KernelFixtures::extent(), arguments));
        long differing = 0;
        // Every third row is enough, but each is compared over its full width, so all lane
        // positions and the end of the row are covered. The comparison is exact, with no
        // tolerance.
        for (int y = 0; y < KernelFixtures::height; y += 3) {
            for (int x = 0; x < KernelFixtures::width; ++x)
                differing += a.at(x, y) != b.at(x, y);
        }
        EXPECT_EQ(differing, 0) << *shaderTable.raw(shader);
    }
}

}  // namespace

}  // namespace tavorix::testing
