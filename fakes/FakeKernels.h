#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "effects/ShaderCall.h"
#include "effects/kernels/Shader.h"
#include "imaging/recipe/Image.h"
#include "imaging/values/Rect.h"

namespace tavorix::fakes {

// A set of effect kernels made of plain image operations: only the kernels given exist, every
// call is recorded (kernel, extent, arguments, result), and the others are missing.
class FakeKernels {
public:
    using Body = std::function<Image(const Rect& extent, const std::vector<ShaderArgument>&)>;
    struct Call {
        Shader shader;
        Rect extent;
        std::vector<ShaderArgument> arguments;
        std::optional<Image> result;
    };

    void add(Shader shader, Body body) { state_->bodies[shader] = std::move(body); }
    const std::vector<Call>& calls() const { return state_->calls; }
    void clearCalls() { state_->calls.clear(); }

    // The call the effects make; it shares this set's kernels and record.
    ShaderCall call() const {
        return [state = state_](Shader shader, const Rect& extent,
                                const std::vector<ShaderArgument>& arguments) {
            std::optional<Image> result;
            if (auto body = state->bodies.find(shader); body != state->bodies.end())
                result = body->second(extent, arguments);
            state->calls.push_back({shader, extent, arguments, result});
            return result;
        };
    }

    // The picture argument at `index` of a call.
    static const Image& picture(const Call& call, std::size_t index) {
        return std::get<Image>(call.arguments.at(index));
    }

private:
    struct State {
        std::map<Shader, Body> bodies;
        std::vector<Call> calls;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tavorix::fakes
