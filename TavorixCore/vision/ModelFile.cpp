#include "vision/ModelFile.h"

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <system_error>

namespace tavorix {

namespace {

// Thrown only inside read(), which turns it into the error of its result.
struct Malformed {
    std::string message;
};

[[noreturn]] void fail(std::string message) {
    throw Malformed{std::move(message)};
}

constexpr int64_t maxElements = int64_t(1) << 26;

// A bounds-checked view of a flatbuffer. Every read names what it reads, so that an error
// says which part of the file is damaged.
class FlatBuffer {
public:
    explicit FlatBuffer(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint64_t size() const { return bytes_.size(); }
    const uint8_t* at(uint64_t position) const { return bytes_.data() + position; }

    void require(uint64_t position, uint64_t length, const std::string& what) const {
        if (position > size() || length > size() - position) {
            fail(what + ": a fájl határán kívülre mutat");
        }
    }
    template <class T>
    T scalar(uint64_t position, const std::string& what) const {
        require(position, sizeof(T), what);
        T value;
        std::memcpy(&value, at(position), sizeof(T));
        return value;
    }
    // The target of the unsigned offset stored at position.
    uint64_t follow(uint64_t position, const std::string& what) const {
        const uint64_t target = position + scalar<uint32_t>(position, what);
        require(target, 0, what);
        return target;
    }

private:
    std::span<const uint8_t> bytes_;
};

// A vector of a flatbuffer: `count` elements of `elementSize` bytes from `start`.
struct Vector {
    uint64_t start = 0;
    uint64_t count = 0;
};

class Table {
public:
    Table(const FlatBuffer& buffer, uint64_t position, std::string what)
        : buffer_(&buffer), position_(position), what_(std::move(what)) {
        const int32_t back = buffer.scalar<int32_t>(position, what_);
        const int64_t vtable = int64_t(position) - back;
        if (vtable < 0 || uint64_t(vtable) > buffer.size())
            fail(what_ + ": hibás mezőtábla");
        vtable_ = uint64_t(vtable);
        vtableSize_ = buffer.scalar<uint16_t>(vtable_, what_);
        tableSize_ = buffer.scalar<uint16_t>(vtable_ + 2, what_);
        if (vtableSize_ < 4 || vtableSize_ % 2 != 0 || tableSize_ < 4) {
            fail(what_ + ": hibás mezőtábla");
        }
        buffer.require(vtable_, vtableSize_, what_);
        buffer.require(position_, tableSize_, what_);
    }

    const std::string& what() const { return what_; }

    template <class T>
    T scalar(int field, T fallback) const {
        const uint64_t position = fieldPosition(field, sizeof(T));
        return position ? buffer_->scalar<T>(position, what_) : fallback;
    }
    std::optional<Table> table(int field, const std::string& what) const {
        const uint64_t position = fieldPosition(field, 4);
        if (!position)
            return std::nullopt;
        return Table(*buffer_, buffer_->follow(position, what), what);
    }
    std::optional<Vector> vector(int field, uint64_t elementSize, const std::string& what) const {
        const uint64_t position = fieldPosition(field, 4);
        if (!position)
            return std::nullopt;
        const uint64_t start = buffer_->follow(position, what);
        const uint64_t count = buffer_->scalar<uint32_t>(start, what);
        buffer_->require(start + 4, count * elementSize, what);
        return Vector{start + 4, count};
    }
    std::string string(int field, const std::string& what) const {
        const auto bytes = vector(field, 1, what);
        if (!bytes)
            return {};
        return std::string(reinterpret_cast<const char*>(buffer_->at(bytes->start)), bytes->count);
    }
    template <class T>
    std::vector<T> scalars(int field, const std::string& what) const {
        const auto items = vector(field, sizeof(T), what);
        std::vector<T> result;
        if (!items)
            return result;
        result.resize(items->count);
        if (items->count)
            std::memcpy(result.data(), buffer_->at(items->start), items->count * sizeof(T));
        return result;
    }
    // The tables of a vector of tables, each named by `what` and its index.
    std::vector<Table> tables(int field, const std::string& what) const {
        std::vector<Table> result;
        const auto items = vector(field, 4, what);
        if (!items)
            return result;
        result.reserve(items->count);
        for (uint64_t i = 0; i < items->count; ++i) {
            const std::string name = "a(z) " + std::to_string(i) + ". " + what;
            result.emplace_back(*buffer_, buffer_->follow(items->start + 4 * i, name), name);
        }
        return result;
    }

private:
    // The file position of a present field that holds `size` bytes; 0 when absent.
    uint64_t fieldPosition(int field, uint64_t size) const {
        const uint64_t entry = 4 + 2 * uint64_t(field);
        if (entry + 2 > vtableSize_)
            return 0;
        const uint16_t offset = buffer_->scalar<uint16_t>(vtable_ + entry, what_);
        if (offset == 0)
            return 0;
        if (offset < 4 || offset + size > tableSize_)
            fail(what_ + ": hibás mezőeltolás");
        return position_ + offset;
    }

    const FlatBuffer* buffer_;
    uint64_t position_;
    uint64_t vtable_ = 0;
    uint16_t vtableSize_ = 0;
    uint16_t tableSize_ = 0;
    std::string what_;
};

// Field numbers of the schema's tables.
namespace field {
enum Model { modelVersion = 0, operatorCodes = 1, subgraphs = 2, buffers = 4 };
enum OperatorCode { deprecatedBuiltinCode = 0, customCode = 1, builtinCode = 3 };
enum SubGraph { tensors = 0, inputs = 1, outputs = 2, operators = 3 };
enum Tensor { shape = 0, type = 1, buffer = 2, name = 3 };
enum Buffer { data = 0, offset = 1, size = 2 };
enum Operator {
    opcodeIndex = 0,
    opInputs = 1,
    opOutputs = 2,
    builtinOptionsType = 3,
    builtinOptions = 4,
    customOptions = 5,
};
}  // namespace field

// Codes of the built-in operators, indexed by code.
constexpr std::array<const char*, 162> builtinNames = {
    "ADD",
    "AVERAGE_POOL_2D",
    "CONCATENATION",
    "CONV_2D",
    "DEPTHWISE_CONV_2D",
    "DEPTH_TO_SPACE",
    "DEQUANTIZE",
    "EMBEDDING_LOOKUP",
    "FLOOR",
    "FULLY_CONNECTED",
    "HASHTABLE_LOOKUP",
    "L2_NORMALIZATION",
    "L2_POOL_2D",
    "LOCAL_RESPONSE_NORMALIZATION",
    "LOGISTIC",
    "LSH_PROJECTION",
    "LSTM",
    "MAX_POOL_2D",
    "MUL",
    "RELU",
    "RELU_N1_TO_1",
    "RELU6",
    "RESHAPE",
    "RESIZE_BILINEAR",
    "RNN",
    "SOFTMAX",
    "SPACE_TO_DEPTH",
    "SVDF",
    "TANH",
    "CONCAT_EMBEDDINGS",
    "SKIP_GRAM",
    "CALL",
    "CUSTOM",
    "EMBEDDING_LOOKUP_SPARSE",
    "PAD",
    "UNIDIRECTIONAL_SEQUENCE_RNN",
    "GATHER",
    "BATCH_TO_SPACE_ND",
    "SPACE_TO_BATCH_ND",
    "TRANSPOSE",
    "MEAN",
    "SUB",
    "DIV",
    "SQUEEZE",
    "UNIDIRECTIONAL_SEQUENCE_LSTM",
    "STRIDED_SLICE",
    "BIDIRECTIONAL_SEQUENCE_RNN",
    "EXP",
    "TOPK_V2",
    "SPLIT",
    "LOG_SOFTMAX",
    "DELEGATE",
    "BIDIRECTIONAL_SEQUENCE_LSTM",
    "CAST",
    "PRELU",
    "MAXIMUM",
    "ARG_MAX",
    "MINIMUM",
    "LESS",
    "NEG",
    "PADV2",
    "GREATER",
    "GREATER_EQUAL",
    "LESS_EQUAL",
    "SELECT",
    "SLICE",
    "SIN",
    "TRANSPOSE_CONV",
    "SPARSE_TO_DENSE",
    "TILE",
    "EXPAND_DIMS",
    "EQUAL",
    "NOT_EQUAL",
    "LOG",
    "SUM",
    "SQRT",
    "RSQRT",
    "SHAPE",
    "POW",
    "ARG_MIN",
    "FAKE_QUANT",
    "REDUCE_PROD",
    "REDUCE_MAX",
    "PACK",
    "LOGICAL_OR",
    "ONE_HOT",
    "LOGICAL_AND",
    "LOGICAL_NOT",
    "UNPACK",
    "REDUCE_MIN",
    "FLOOR_DIV",
    "REDUCE_ANY",
    "SQUARE",
    "ZEROS_LIKE",
    "FILL",
    "FLOOR_MOD",
    "RANGE",
    "RESIZE_NEAREST_NEIGHBOR",
    "LEAKY_RELU",
    "SQUARED_DIFFERENCE",
    "MIRROR_PAD",
    "ABS",
    "SPLIT_V",
    "UNIQUE",
    "CEIL",
    "REVERSE_V2",
    "ADD_N",
    "GATHER_ND",
    "COS",
    "WHERE",
    "RANK",
    "ELU",
    "REVERSE_SEQUENCE",
    "MATRIX_DIAG",
    "QUANTIZE",
    "MATRIX_SET_DIAG",
    "ROUND",
    "HARD_SWISH",
    "IF",
    "WHILE",
    "NON_MAX_SUPPRESSION_V4",
    "NON_MAX_SUPPRESSION_V5",
    "SCATTER_ND",
    "SELECT_V2",
    "DENSIFY",
    "SEGMENT_SUM",
    "BATCH_MATMUL",
    "PLACEHOLDER_FOR_GREATER_OP_CODES",
    "CUMSUM",
    "CALL_ONCE",
    "BROADCAST_TO",
    "RFFT2D",
    "CONV_3D",
    "IMAG",
    "REAL",
    "COMPLEX_ABS",
    "HASHTABLE",
    "HASHTABLE_FIND",
    "HASHTABLE_IMPORT",
    "HASHTABLE_SIZE",
    "REDUCE_ALL",
    "CONV_3D_TRANSPOSE",
    "VAR_HANDLE",
    "READ_VARIABLE",
    "ASSIGN_VARIABLE",
    "BROADCAST_ARGS",
    "RANDOM_STANDARD_NORMAL",
    "BUCKETIZE",
    "RANDOM_UNIFORM",
    "MULTINOMIAL",
    "GELU",
    "DYNAMIC_UPDATE_SLICE",
    "RELU_0_TO_1",
    "UNSORTED_SEGMENT_PROD",
    "UNSORTED_SEGMENT_MAX",
    "UNSORTED_SEGMENT_SUM",
    "ATAN2",
    "UNSORTED_SEGMENT_MIN",
    "SIGN",
    "BITCAST",
    "BITWISE_XOR",
    "RIGHT_SHIFT",
};

constexpr const char* transposeConvBiasName = "Convolution2DTransposeBias";

// What the file declares about one kind of operator code.
struct OperatorCode {
    ModelFile::Operation operation;
    std::string name;
};

struct Supported {
    int32_t code;
    ModelFile::Operation operation;
    uint8_t optionsType;  // the BuiltinOptions union member its options must be (0: none)
    int minInputs;
    int maxInputs;
};

constexpr std::array<Supported, 15> supported = {{
    {0, ModelFile::Operation::add, 11, 2, 2},
    {2, ModelFile::Operation::concatenation, 10, 1, 1 << 20},
    {3, ModelFile::Operation::conv2d, 1, 2, 3},
    {4, ModelFile::Operation::depthwiseConv2d, 2, 2, 3},
    {6, ModelFile::Operation::dequantize, 0, 1, 1},
    {14, ModelFile::Operation::logistic, 0, 1, 1},
    {17, ModelFile::Operation::maxPool2d, 5, 1, 1},
    {18, ModelFile::Operation::mul, 21, 2, 2},
    {19, ModelFile::Operation::relu, 0, 1, 1},
    {21, ModelFile::Operation::relu6, 0, 1, 1},
    {22, ModelFile::Operation::reshape, 17, 1, 2},
    {23, ModelFile::Operation::resizeBilinear, 15, 2, 2},
    {34, ModelFile::Operation::pad, 22, 2, 2},
    {40, ModelFile::Operation::mean, 27, 2, 2},
    {117, ModelFile::Operation::hardSwish, 0, 1, 1},
}};

const Supported* findSupported(int32_t code) {
    for (const auto& entry : supported) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

int elementSize(ModelFile::ElementType type) {
    return type == ModelFile::ElementType::float16 ? 2 : 4;
}

float halfToFloat(uint16_t half) {
    const bool negative = half & 0x8000;
    const int exponent = (half >> 10) & 0x1f;
    const uint32_t mantissa = half & 0x3ff;
    float magnitude;
    if (exponent == 0) {
        magnitude = std::ldexp(float(mantissa), -24);
    } else if (exponent == 31) {
        magnitude = mantissa ? std::numeric_limits<float>::quiet_NaN()
                             : std::numeric_limits<float>::infinity();
    } else {
        magnitude = std::ldexp(float(mantissa | 0x400), exponent - 25);
    }
    return negative ? -magnitude : magnitude;
}

ModelFile::Padding readPadding(const Table& options, int field) {
    const int8_t padding = options.scalar<int8_t>(field, 0);
    if (padding != 0 && padding != 1)
        fail(options.what() + ": ismeretlen kitöltési mód");
    return padding == 0 ? ModelFile::Padding::same : ModelFile::Padding::valid;
}

ModelFile::Activation readActivation(const Table& options, int field) {
    switch (options.scalar<int8_t>(field, 0)) {
        case 0:
            return ModelFile::Activation::none;
        case 1:
            return ModelFile::Activation::relu;
        case 2:
            return ModelFile::Activation::reluN1To1;
        case 3:
            return ModelFile::Activation::relu6;
        default:
            fail(options.what() + ": nem támogatott aktivációs függvény");
    }
}

int32_t positive(int32_t value, const std::string& what, const char* name) {
    if (value < 1 || value > 1024)
        fail(what + ": hibás " + name + " (" + std::to_string(value) + ")");
    return value;
}

void readBuiltinOptions(const Table& options, ModelFile::Operator& op) {
    const std::string& what = options.what();
    using O = ModelFile::Operation;
    switch (op.operation) {
        case O::conv2d:
            op.padding = readPadding(options, 0);
            op.strideWidth = positive(options.scalar<int32_t>(1, 1), what, "lépésköz");
            op.strideHeight = positive(options.scalar<int32_t>(2, 1), what, "lépésköz");
            op.activation = readActivation(options, 3);
            op.dilationWidth = positive(options.scalar<int32_t>(4, 1), what, "tágítás");
            op.dilationHeight = positive(options.scalar<int32_t>(5, 1), what, "tágítás");
            break;
        case O::depthwiseConv2d:
            op.padding = readPadding(options, 0);
            op.strideWidth = positive(options.scalar<int32_t>(1, 1), what, "lépésköz");
            op.strideHeight = positive(options.scalar<int32_t>(2, 1), what, "lépésköz");
            op.depthMultiplier = options.scalar<int32_t>(3, 0);
            op.activation = readActivation(options, 4);
            op.dilationWidth = positive(options.scalar<int32_t>(5, 1), what, "tágítás");
            op.dilationHeight = positive(options.scalar<int32_t>(6, 1), what, "tágítás");
            break;
        case O::maxPool2d:
            op.padding = readPadding(options, 0);
            op.strideWidth = positive(options.scalar<int32_t>(1, 1), what, "lépésköz");
            op.strideHeight = positive(options.scalar<int32_t>(2, 1), what, "lépésköz");
            op.filterWidth = positive(options.scalar<int32_t>(3, 0), what, "ablakszélesség");
            op.filterHeight = positive(options.scalar<int32_t>(4, 0), what, "ablakmagasság");
            op.activation = readActivation(options, 5);
            break;
        case O::concatenation:
            op.axis = options.scalar<int32_t>(0, 0);
            op.activation = readActivation(options, 1);
            break;
        case O::add:
        case O::mul:
            op.activation = readActivation(options, 0);
            break;
        case O::resizeBilinear:
            op.alignCorners = options.scalar<uint8_t>(2, 0) != 0;
            op.halfPixelCenters = options.scalar<uint8_t>(3, 0) != 0;
            break;
        case O::mean:
            op.keepDims = options.scalar<uint8_t>(0, 0) != 0;
            break;
        default:
            break;
    }
}

// The custom transposed convolution keeps its options as three little-endian 32-bit integers:
// padding (1 same, 2 valid), stride width, stride height.
void readTransposeConvOptions(std::span<const uint8_t> bytes, const std::string& what,
                              ModelFile::Operator& op) {
    if (bytes.size() < 12)
        fail(what + ": hiányoznak a beállításai");
    int32_t values[3];
    std::memcpy(values, bytes.data(), sizeof(values));
    if (values[0] != 1 && values[0] != 2)
        fail(what + ": ismeretlen kitöltési mód");
    op.padding = values[0] == 1 ? ModelFile::Padding::same : ModelFile::Padding::valid;
    op.strideWidth = positive(values[1], what, "lépésköz");
    op.strideHeight = positive(values[2], what, "lépésköz");
}

std::vector<OperatorCode> readOperatorCodes(const Table& model) {
    std::vector<OperatorCode> codes;
    for (const Table& code : model.tables(field::operatorCodes, "műveletkód")) {
        const int32_t builtin =
            std::max<int32_t>(code.scalar<int8_t>(field::deprecatedBuiltinCode, 0),
                              code.scalar<int32_t>(field::builtinCode, 0));
        if (builtin == 32) {
            const std::string custom = code.string(field::customCode, code.what());
            if (custom != transposeConvBiasName)
                fail("nem támogatott egyedi művelet: " + custom);
            codes.push_back({ModelFile::Operation::transposeConvBias, custom});
            continue;
        }
        const Supported* entry = findSupported(builtin);
        if (!entry)
            fail("nem támogatott művelet: " + ModelFile::operatorName(builtin));
        codes.push_back({entry->operation, ModelFile::operatorName(builtin)});
    }
    return codes;
}

struct BufferData {
    uint64_t start = 0;
    uint64_t size = 0;
};

std::vector<BufferData> readBuffers(const FlatBuffer& file, const Table& model) {
    std::vector<BufferData> buffers;
    for (const Table& buffer : model.tables(field::buffers, "puffer")) {
        if (const auto data = buffer.vector(field::data, 1, buffer.what())) {
            buffers.push_back({data->start, data->count});
            continue;
        }
        const uint64_t offset = buffer.scalar<uint64_t>(field::offset, 0);
        const uint64_t size = buffer.scalar<uint64_t>(field::size, 0);
        if (offset > 1) {
            file.require(offset, size, buffer.what());
            buffers.push_back({offset, size});
        } else {
            buffers.push_back({});
        }
    }
    return buffers;
}

ModelFile::Tensor readTensor(const FlatBuffer& file, const Table& table,
                             const std::vector<BufferData>& buffers) {
    ModelFile::Tensor tensor;
    tensor.name = table.string(field::name, table.what());
    const std::string what = table.what() + " („" + tensor.name + "”)";
    tensor.shape = table.scalars<int32_t>(field::shape, what);
    if (tensor.shape.size() > 6)
        fail(what + ": túl sok dimenzió");
    int64_t count = 1;
    for (int32_t dimension : tensor.shape) {
        if (dimension < 1)
            fail(what + ": hibás méret (" + std::to_string(dimension) + ")");
        count *= dimension;
        if (count > maxElements)
            fail(what + ": túl nagy");
    }
    const int8_t type = table.scalar<int8_t>(field::type, 0);
    if (type < 0 || type > 2) {
        fail(what + ": nem támogatott elemtípus (" + std::to_string(type) + ")");
    }
    tensor.type = ModelFile::ElementType(type);
    const uint32_t bufferIndex = table.scalar<uint32_t>(field::buffer, 0);
    if (bufferIndex >= buffers.size() && bufferIndex != 0) {
        fail(what + ": nem létező pufferre hivatkozik (" + std::to_string(bufferIndex) + ")");
    }
    if (bufferIndex == 0 || buffers[bufferIndex].size == 0)
        return tensor;
    const BufferData& data = buffers[bufferIndex];
    if (data.size != uint64_t(count) * elementSize(tensor.type)) {
        fail(what + ": a tartalma nem illik az alakjához");
    }
    file.require(data.start, data.size, what);
    tensor.data.assign(file.at(data.start), file.at(data.start) + data.size);
    return tensor;
}

std::vector<int32_t> tensorIndices(const Table& table, int fieldNumber, std::size_t tensorCount,
                                   bool optionalAllowed) {
    std::vector<int32_t> indices = table.scalars<int32_t>(fieldNumber, table.what());
    for (int32_t index : indices) {
        if (index == -1 && optionalAllowed)
            continue;
        if (index < 0 || std::size_t(index) >= tensorCount) {
            fail(table.what() + ": nem létező tenzorra hivatkozik (" + std::to_string(index) + ")");
        }
    }
    return indices;
}

ModelFile::Operator readOperator(const FlatBuffer& file, const Table& table,
                                 const std::vector<OperatorCode>& codes, std::size_t tensorCount) {
    ModelFile::Operator op;
    const uint32_t codeIndex = table.scalar<uint32_t>(field::opcodeIndex, 0);
    if (codeIndex >= codes.size())
        fail(table.what() + ": nem létező műveletkódra hivatkozik");
    op.operation = codes[codeIndex].operation;
    const std::string what = table.what() + " (" + codes[codeIndex].name + ")";
    op.inputs = tensorIndices(table, field::opInputs, tensorCount, true);
    op.outputs = tensorIndices(table, field::opOutputs, tensorCount, false);
    if (op.outputs.size() != 1)
        fail(what + ": hibás kimenetszám");

    if (op.operation == ModelFile::Operation::transposeConvBias) {
        if (op.inputs.size() != 3)
            fail(what + ": hibás bemenetszám");
        const auto options = table.vector(field::customOptions, 1, what);
        if (!options)
            fail(what + ": hiányoznak a beállításai");
        readTransposeConvOptions({file.at(options->start), options->count}, what, op);
    } else {
        const Supported* entry = nullptr;
        for (const auto& candidate : supported) {
            if (candidate.operation == op.operation)
                entry = &candidate;
        }
        if (int(op.inputs.size()) < entry->minInputs || int(op.inputs.size()) > entry->maxInputs) {
            fail(what + ": hibás bemenetszám");
        }
        const uint8_t optionsType = table.scalar<uint8_t>(field::builtinOptionsType, 0);
        if (const auto options = table.table(field::builtinOptions, what + " beállításai")) {
            if (optionsType != entry->optionsType)
                fail(what + ": a beállításai más műveletéi");
            readBuiltinOptions(*options, op);
        }
    }
    for (std::size_t i = 0; i < op.inputs.size(); ++i) {
        const bool optional = op.inputs.size() == 3 && i == 2 &&
                              (op.operation == ModelFile::Operation::conv2d ||
                               op.operation == ModelFile::Operation::depthwiseConv2d);
        if (op.inputs[i] == -1 && !optional)
            fail(what + ": hiányzik egy bemenete");
    }
    return op;
}

ModelFile parse(std::span<const uint8_t> bytes) {
    if (bytes.size() < 8)
        fail("a fájl túl rövid");
    if (std::memcmp(bytes.data() + 4, "TFL3", 4) != 0) {
        fail("nem TFLite modell (a fájlazonosító nem „TFL3”)");
    }
    const FlatBuffer file(bytes);
    const Table model(file, file.follow(0, "a modell"), "a modell");

    ModelFile result;
    result.version = model.scalar<uint32_t>(field::modelVersion, 0);
    if (result.version != 3) {
        fail("nem támogatott sémaváltozat: " + std::to_string(result.version));
    }
    const std::vector<OperatorCode> codes = readOperatorCodes(model);
    const std::vector<BufferData> buffers = readBuffers(file, model);
    const std::vector<Table> subgraphs = model.tables(field::subgraphs, "részgráf");
    if (subgraphs.empty())
        fail("a modellnek nincs részgráfja");
    const Table& graph = subgraphs.front();

    for (const Table& tensor : graph.tables(field::tensors, "tenzor")) {
        result.tensors.push_back(readTensor(file, tensor, buffers));
    }
    result.inputs = tensorIndices(graph, field::inputs, result.tensors.size(), false);
    result.outputs = tensorIndices(graph, field::outputs, result.tensors.size(), false);
    if (result.inputs.empty() || result.outputs.empty())
        fail("a modellnek nincs be- vagy kimenete");
    for (const Table& op : graph.tables(field::operators, "művelet")) {
        result.operators.push_back(readOperator(file, op, codes, result.tensors.size()));
    }
    return result;
}

}  // namespace

int64_t ModelFile::Tensor::elementCount() const {
    int64_t count = 1;
    for (int32_t dimension : shape)
        count *= dimension;
    return count;
}

std::vector<float> ModelFile::Tensor::floats() const {
    std::vector<float> values;
    if (type == ElementType::float32) {
        values.resize(data.size() / 4);
        if (!values.empty())
            std::memcpy(values.data(), data.data(), values.size() * 4);
    } else if (type == ElementType::float16) {
        values.resize(data.size() / 2);
        for (std::size_t i = 0; i < values.size(); ++i) {
            uint16_t half;
            std::memcpy(&half, data.data() + 2 * i, 2);
            values[i] = halfToFloat(half);
        }
    }
    return values;
}

std::vector<int32_t> ModelFile::Tensor::integers() const {
    std::vector<int32_t> values;
    if (type == ElementType::int32) {
        values.resize(data.size() / 4);
        if (!values.empty())
            std::memcpy(values.data(), data.data(), values.size() * 4);
    }
    return values;
}

std::string ModelFile::operatorName(int32_t builtinCode) {
    if (builtinCode >= 0 && std::size_t(builtinCode) < builtinNames.size()) {
        return builtinNames[std::size_t(builtinCode)];
    }
    std::string name = "#";
    name += std::to_string(builtinCode);
    return name;
}

Result<ModelFile, std::string> ModelFile::read(std::span<const uint8_t> bytes) {
    try {
        return parse(bytes);
    } catch (const Malformed& error) {
        return error.message;
    }
}

Result<ModelFile, std::string> ModelFile::load(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return "a modellfájl nem található: " + path.string();
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream.is_open()) {
        return "a modellfájl nem olvasható: " + path.string();
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)),
                               std::istreambuf_iterator<char>());
    if (stream.bad()) {
        return "a modellfájl nem olvasható: " + path.string();
    }
    auto model = read(bytes);
    if (!model) {
        return "hibás modellfájl (" + path.string() + "): " + model.error();
    }
    return model;
}

}  // namespace tavorix
