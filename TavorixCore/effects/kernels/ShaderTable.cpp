/*
 * Matches the effect shaders with runnable kernels and turns a shader plus its arguments into an
 * image. build() fills one slot per shader, at its position in shaderTable, from definitions found
 * by name; apply() checks the slot, the extent and the arguments before it makes the image.
 * shared() builds the process-wide table from the rows chosen for this processor. A slot stays
 * empty when its kernel is missing or fails, and requests for that shader then return nothing.
 */
#include "effects/kernels/ShaderTable.h"

#include "base/Logging.h"
#include "effects/kernels/KernelRows.h"
#include "imaging/recipe/PlaneKernelNode.h"

namespace tavorix {

namespace {

using Input = PlaneKernel::Input;

// The inputs of a kernel, in order: its pictures, then how many numbers follow.
struct Signature {
    std::vector<Input> pictures;
    std::size_t numbers;
};

// Must agree with what the kernel reads: melt takes three pictures and two numbers, five arguments
// in all.
Signature signature(Shader shader) {
    constexpr Input colour = Input::colour, mask = Input::mask;
    switch (shader) {
        case Shader::dust:
        case Shader::pixels:
            return {{colour, colour, mask}, 1};
        case Shader::melt:
            return {{colour, colour, mask}, 2};
        case Shader::cartoon:
            return {{colour, mask}, 0};
        case Shader::neon:
            return {{colour, mask, mask}, 2};
        case Shader::fire:
            return {{colour, mask, mask, mask}, 2};
        case Shader::lightning:
            return {{colour, mask, mask}, 2};
        case Shader::fireworks:
            return {{colour, mask}, 1};
    }
    return {{}, 0};
}

std::size_t indexOf(Shader shader) {
    for (std::size_t i = 0; i < shaderTable.cases.size(); ++i) {
        if (shaderTable.cases[i].value == shader)
            return i;
    }
    // One past the end means not found, which has() rejects.
    return shaderTable.cases.size();
}

}  // namespace

ShaderTable ShaderTable::build(const std::vector<KernelDefinition>& definitions, const Log& log) {
    ShaderTable table;
    for (std::size_t i = 0; i < shaderTable.cases.size(); ++i) {
        const auto& shaderCase = shaderTable.cases[i];
        for (const KernelDefinition& definition : definitions) {
            if (definition.name != shaderCase.raw)
                continue;
            auto made = definition.make();
            if (made) {
                table.kernels_[i] = *made;
            } else {
                log(QStringLiteral("Tavorix: a(z) ") +
                    QString::fromUtf8(shaderCase.raw.data(), qsizetype(shaderCase.raw.size())) +
                    QStringLiteral(" effekt nem fordítható: ") +
                    QString::fromStdString(made.error()));
            }
            // Only the first definition of a name counts; after a failure, a later duplicate is
            // not tried.
            break;
        }
    }
    return table;
}

const ShaderTable& ShaderTable::shared() {
    // Built on the first call, so a failing kernel is logged once.
    static const ShaderTable table = build(programKernels(), logPlain);
    return table;
}

std::vector<KernelDefinition> ShaderTable::programKernels() {
    std::vector<KernelDefinition> definitions;
    // The combined lights pass is not among the entries, so it gets no shader.
    for (const KernelRows::Entry& entry : KernelRows::best().entries) {
        // Copied into the closure, so the definition does not depend on the rows' entries.
        const PlaneKernel kernel = entry.kernel;
        definitions.push_back(
            {entry.name, [kernel]() -> Result<PlaneKernel, std::string> { return kernel; }});
    }
    return definitions;
}

bool ShaderTable::has(Shader shader) const {
    const std::size_t i = indexOf(shader);
    return i < kernels_.size() && kernels_[i].has_value();
}

std::optional<Image> ShaderTable::apply(Shader shader, const Rect& extent,
                                        const std::vector<ShaderArgument>& arguments) const {
    // has() also guards the dereference of the slot at the end.
    if (!has(shader) || extent.isEmpty() || extent.isInfinite())
        return std::nullopt;
    const Signature wanted = signature(shader);
    if (arguments.size() != wanted.pictures.size() + wanted.numbers)
        return std::nullopt;
    std::vector<std::pair<Image, Input>> pictures;
    std::vector<float> numbers;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i < wanted.pictures.size()) {
            const Image* image = std::get_if<Image>(&arguments[i]);
            if (image == nullptr)
                return std::nullopt;
            pictures.emplace_back(*image, wanted.pictures[i]);
        } else {
            // A picture in a number's place, or the reverse, refuses the whole call.
            const double* number = std::get_if<double>(&arguments[i]);
            if (number == nullptr)
                return std::nullopt;
            numbers.push_back(float(*number));
        }
    }
    return planeKernelImage(*kernels_[indexOf(shader)], extent, std::move(pictures),
                            std::move(numbers));
}

}  // namespace tavorix
