/*
 * Converts a round between memory and the replay byte format, and copies input snapshots out of
 * and into the engine's InputState. Encode writes the payload with Writer (header, frames stored
 * as differences, hashes, result) and wraps it in magic, version, size and checksum; Decode
 * verifies that wrapping before a Reader walks the payload. The fields carry no tags, so
 * WriteHeader and ReadHeader, like WriteFrames and ReadFrames, must handle the same fields in the
 * same order. The first failure sticks to the Reader, so Decode yields either a whole replay or a
 * reason.
 */
#include "replay/replay.h"
#include "engine/base/float_bits.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace derby::replay {

using engine::BitsDouble;
using engine::BitsFloat;
using engine::DoubleBits;
using engine::FloatBits;

namespace {

constexpr char c_magic[8] = {'D', 'E', 'R', 'B', 'Y', 'R', 'P', 'L'};
constexpr size_t c_keyCount = static_cast<size_t>(engine::Key::Count);
constexpr size_t c_buttonCount = static_cast<size_t>(engine::GamepadButton::Count);
static_assert(c_keyCount <= 64 && c_buttonCount <= 32, "held keys and buttons are stored as bit masks");

// A frame's first byte: which parts differ from the frame before (the first frame compares with an
// empty input and a frame time of 0). A byte with c_run set instead stands for 1..127 frames that repeat
// the frame before exactly.
enum FrameBits : uint8_t {
    // These values are stored in files, so renumbering them changes the format. Bit 64 is
    // unassigned, and ReadFrames rejects an entry that has it set.
    c_time = 1,
    c_keys = 2,
    c_pointer = 4,
    c_gamepad = 8,
    c_touches = 16,
    c_scroll = 32,
    c_run = 128,
};
// Doubles as the mask for a run byte's low seven bits when ReadFrames extracts the length.
constexpr int c_maxRun = 127;
// Touches per frame a recording holds (a hand has ten fingers; more is a damaged file).
constexpr uint32_t c_maxTouches = 16;

// Table-driven CRC-32 in its reflected form, one table lookup per byte. The register starts as all
// ones and is inverted at the end, so empty input gives 0.
uint32_t Crc32(const char* data, size_t size) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            // Entry i is what the register becomes after the eight bits of byte value i are
            // shifted out of it.
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ static_cast<uint8_t>(data[i])) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

class Writer {
public:
    std::string Bytes;
    // The other writers end up here, directly or through Uint, so the byte order is decided by
    // Uint's shifts and not by the host.
    void U8(uint8_t v) { Bytes.push_back(static_cast<char>(v)); }
    void U16(uint16_t v) { Uint(v, 2); }
    void U32(uint32_t v) { Uint(v, 4); }
    void U64(uint64_t v) { Uint(v, 8); }
    void I32(int v) { U32(static_cast<uint32_t>(v)); }
    void I64(long long v) { U64(static_cast<uint64_t>(v)); }
    // Stores the bit pattern, so -0 and NaN come back exactly as they were.
    void F32(float v) { U32(FloatBits(v)); }
    void F64(double v) { U64(DoubleBits(v)); }
    void Str(const std::string& s) {
        U32(static_cast<uint32_t>(s.size()));
        Bytes += s;
    }

private:
    // Lowest byte first: U16(0x0102) appends 02 and then 01.
    void Uint(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            U8(static_cast<uint8_t>(v >> (8 * i)));
    }
};

// Reads with bounds: the first read past the end (or a bad value) marks the reader failed and every
// later read returns zeros, so a decoder checks once where it matters and at the end.
class Reader {
public:
    Reader(const char* data, size_t size) : m_data(data), m_size(size) {}
    // An empty reason means success, so Fail must be given non-empty text.
    bool Ok() const { return m_why.empty(); }
    const std::string& Why() const { return m_why; }
    // Keeps the first reason, because later failures are usually consequences of it.
    void Fail(const std::string& why) {
        if (m_why.empty()) m_why = why;
    }
    size_t Left() const { return m_size - m_at; }

    uint8_t U8() { return static_cast<uint8_t>(Uint(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Uint(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Uint(4)); }
    uint64_t U64() { return Uint(8); }
    int I32() { return static_cast<int>(U32()); }
    long long I64() { return static_cast<long long>(U64()); }
    float F32() { return BitsFloat(U32()); }
    double F64() { return BitsDouble(U64()); }
    std::string Str() {
        const uint32_t size = U32();
        // Comparing the size with the bytes left, instead of adding it to the position, means a
        // huge size cannot wrap around.
        if (!Ok() || size > Left()) {
            Fail("truncated");
            return {};
        }
        std::string s(m_data + m_at, size);
        m_at += size;
        return s;
    }
    // A count of items of at least `itemBytes` each: more than the bytes left can hold is a damaged file
    // (so that no count read from a file makes the decoder reserve gigabytes).
    uint32_t Count(size_t itemBytes) {
        const uint32_t n = U32();
        // The product is taken in 64 bits so it cannot wrap. With 10 bytes left and 4-byte items,
        // a count of 2 passes and 3 fails.
        if (Ok() && static_cast<uint64_t>(n) * itemBytes > Left()) Fail("a count larger than the file");
        return Ok() ? n : 0;
    }

private:
    uint64_t Uint(int bytes) {
        // A read is all or nothing: a U32 with 3 bytes left consumes none of them. The position
        // therefore never passes the end, and Left cannot underflow.
        if (!Ok() || Left() < static_cast<size_t>(bytes)) {
            Fail("truncated");
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<uint64_t>(static_cast<uint8_t>(m_data[m_at + i])) << (8 * i);
        m_at += static_cast<size_t>(bytes);
        return v;
    }
    // Points into the caller's buffer, which must outlive the reader.
    const char* m_data;
    size_t m_size;
    size_t m_at = 0;
    std::string m_why;
};

// Bit-exact comparisons: -0 and 0 (or two NaNs) are different inputs to a bit-exact playback.
bool Same(float a, float b) {
    return FloatBits(a) == FloatBits(b);
}
bool Same(const engine::Vector2& a, const engine::Vector2& b) {
    return Same(a.x, b.x) && Same(a.y, b.y);
}

// Order matters: the same touches listed in another order count as a change.
bool SameTouches(const std::vector<engine::Touch>& a, const std::vector<engine::Touch>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].FingerId != b[i].FingerId || a[i].Phase != b[i].Phase ||
            !Same(a[i].Position, b[i].Position) || !Same(a[i].DeltaPosition, b[i].DeltaPosition))
            return false;
    }
    return true;
}

// The result is both the entry byte in WriteFrames and the test behind FrameInput's operator==. An
// input field that is not compared here would lose its changes, since such a frame would be stored
// as a repeat.
uint8_t Differences(const Frame& f, const Frame& prev) {
    uint8_t bits = 0;
    if (!Same(f.FrameTime, prev.FrameTime)) bits |= c_time;
    if (f.Input.Keys != prev.Input.Keys) bits |= c_keys;
    if (!Same(f.Input.Pointer, prev.Input.Pointer) || f.Input.PointerPressed != prev.Input.PointerPressed)
        bits |= c_pointer;
    // The gamepad is one group: a change in a single axis or button stores the connection flag,
    // all axes and all buttons again.
    bool pad =
        f.Input.GamepadConnected != prev.Input.GamepadConnected || f.Input.Buttons != prev.Input.Buttons;
    for (size_t a = 0; a < f.Input.Axes.size(); ++a)
        pad = pad || !Same(f.Input.Axes[a], prev.Input.Axes[a]);
    if (pad) bits |= c_gamepad;
    if (!SameTouches(f.Input.Touches, prev.Input.Touches)) bits |= c_touches;
    if (!Same(f.Input.Scroll, prev.Input.Scroll)) bits |= c_scroll;
    return bits;
}

// Frames equal to their predecessor are only counted, and the count is written as run bytes. For
// example, 300 repeats become 127 + 127 + 46, the bytes FF FF AE.
void WriteFrames(Writer& w, const std::vector<Frame>& frames) {
    w.U32(static_cast<uint32_t>(frames.size()));
    Frame prev;
    int run = 0;
    auto flush = [&] {
        if (run > 0) w.U8(static_cast<uint8_t>(c_run | run));
        run = 0;
    };
    for (const Frame& f : frames) {
        const uint8_t bits = Differences(f, prev);
        if (bits == 0) {
            // A count of 128 would spill into the c_run bit, so a full run is written at once.
            if (++run == c_maxRun) flush();
            continue;
        }
        // The pending run must go out before this entry: the reader repeats the last frame it
        // decoded, and in the other order it would repeat the new one.
        flush();
        w.U8(bits);
        if (bits & c_time) w.F32(f.FrameTime);
        if (bits & c_keys) w.U64(f.Input.Keys);
        if (bits & c_pointer) {
            w.F32(f.Input.Pointer.x);
            w.F32(f.Input.Pointer.y);
            w.U8(f.Input.PointerPressed ? 1 : 0);
        }
        if (bits & c_gamepad) {
            w.U8(f.Input.GamepadConnected ? 1 : 0);
            for (float axis : f.Input.Axes)
                w.F32(axis);
            w.U32(f.Input.Buttons);
        }
        if (bits & c_touches) {
            w.U8(static_cast<uint8_t>(f.Input.Touches.size()));
            for (const engine::Touch& t : f.Input.Touches) {
                w.I32(t.FingerId);
                w.F32(t.Position.x);
                w.F32(t.Position.y);
                w.F32(t.DeltaPosition.x);
                w.F32(t.DeltaPosition.y);
                w.U8(static_cast<uint8_t>(t.Phase));
            }
        }
        if (bits & c_scroll) w.F32(f.Input.Scroll);
        // Skipped for repeated frames, which are already bit-identical to prev.
        prev = f;
    }
    // A recording that ends in repeated frames still has a run waiting here.
    flush();
}

void ReadFrames(Reader& r, std::vector<Frame>& frames) {
    // Each frame takes at least 1/127 of a byte: a count beyond that is a damaged file.
    const uint32_t count = r.U32();
    if (!r.Ok()) return;
    // With 2 bytes left, at most 254 frames are possible. The check comes before reserve, so the
    // count cannot ask for memory out of proportion to the file.
    if (static_cast<uint64_t>(count) > static_cast<uint64_t>(r.Left()) * c_maxRun) {
        r.Fail("a frame count larger than the file");
        return;
    }
    frames.reserve(count);
    Frame prev;
    // The count ends the loop, not the end of the data, because the hashes and the result follow
    // the frames.
    while (frames.size() < count && r.Ok()) {
        const uint8_t bits = r.U8();
        if (bits & c_run) {
            const int run = bits & c_maxRun;
            // The writer never emits an empty run, and a run may not cross the announced count:
            // with 8 of 10 frames read, a run of 3 is refused.
            if (run == 0 || frames.size() + static_cast<size_t>(run) > count) {
                r.Fail("a run of frames past the frame count");
                return;
            }
            // If the file opens with a run, prev is still the default frame, which is also where
            // the writer started.
            frames.insert(frames.end(), static_cast<size_t>(run), prev);
            continue;
        }
        // An unchanged frame is written as a run, so 0 is no valid entry. An unknown bit would
        // bring data of unknown length, after which nothing could be located.
        if (bits == 0 || (bits & ~(c_time | c_keys | c_pointer | c_gamepad | c_touches | c_scroll))) {
            r.Fail("an unknown frame entry");
            return;
        }
        // Starting from the previous frame keeps the value of every group that this entry leaves
        // out.
        Frame f = prev;
        if (bits & c_time) f.FrameTime = r.F32();
        if (bits & c_keys) f.Input.Keys = r.U64();
        if (bits & c_pointer) {
            f.Input.Pointer.x = r.F32();
            f.Input.Pointer.y = r.F32();
            f.Input.PointerPressed = r.U8() != 0;
        }
        if (bits & c_gamepad) {
            f.Input.GamepadConnected = r.U8() != 0;
            for (float& axis : f.Input.Axes)
                axis = r.F32();
            f.Input.Buttons = r.U32();
        }
        if (bits & c_touches) {
            const uint8_t n = r.U8();
            if (n > c_maxTouches) {
                r.Fail("more touches in a frame than fingers");
                return;
            }
            // Replaces the touches inherited from prev, so a count of 0 clears them.
            f.Input.Touches.assign(n, engine::Touch{});
            for (engine::Touch& t : f.Input.Touches) {
                t.FingerId = r.I32();
                t.Position.x = r.F32();
                t.Position.y = r.F32();
                t.DeltaPosition.x = r.F32();
                t.DeltaPosition.y = r.F32();
                const uint8_t phase = r.U8();
                // The bad value is still stored below, but the failure stops the loop and makes
                // Decode discard the replay.
                if (phase > static_cast<uint8_t>(engine::TouchPhase::Canceled))
                    r.Fail("an unknown touch phase");
                t.Phase = static_cast<engine::TouchPhase>(phase);
            }
        }
        if (bits & c_scroll) f.Input.Scroll = r.F32();
        // An entry cut short is pushed too, partly filled with zeros; Decode checks the reader at
        // the end and drops everything.
        frames.push_back(f);
        prev = f;
    }
}

void WriteHeader(Writer& w, const Header& h) {
    w.Str(h.GameVersion);
    w.U32(h.Seed);
    for (uint32_t s : h.RandomState)
        w.U32(s);
    w.F64(h.GameTime);
    w.F64(h.FixedTime);
    w.F64(h.UnscaledTime);
    w.F64(h.FixedAccumulator);
    w.I64(h.FrameCount);
    w.F32(h.TimeScale);
    w.F32(h.FixedDeltaTime);
    w.F32(h.MaximumDeltaTime);
    w.I32(h.ScreenWidth);
    w.I32(h.ScreenHeight);
    w.I32(h.NamesHandedOut);
    w.I32(h.Level);
    w.Str(h.Arena);
    w.I32(h.FieldSize);
    w.Str(h.PlayerCar);
    w.F32(h.MaxVelocity);
    w.F32(h.Acceleration);
    w.F32(h.Steering);
    for (float c : h.PlayerColor)
        w.F32(c);
    w.U32(static_cast<uint32_t>(h.Opponents.size()));
    for (const std::string& id : h.Opponents)
        w.Str(id);
    w.U32(static_cast<uint32_t>(h.Save.size()));
    // The map iterates in key order, so equal saves give equal bytes.
    for (const auto& [key, value] : h.Save) {
        w.Str(key);
        // The variant's index is the type tag in the file: 0 int, 1 float, 2 string. Reordering
        // SaveValue's alternatives would change the meaning of stored replays.
        w.U8(static_cast<uint8_t>(value.index()));
        if (const int* i = std::get_if<int>(&value)) w.I32(*i);
        if (const float* f = std::get_if<float>(&value)) w.F32(*f);
        if (const std::string* s = std::get_if<std::string>(&value)) w.Str(*s);
    }
}

// Appends to Opponents and Save, so it expects a fresh Header. After a truncated read, the zeros
// may also trip the range checks at the end, but the first reason is the one reported.
void ReadHeader(Reader& r, Header& h) {
    h.GameVersion = r.Str();
    h.Seed = r.U32();
    for (uint32_t& s : h.RandomState)
        s = r.U32();
    h.GameTime = r.F64();
    h.FixedTime = r.F64();
    h.UnscaledTime = r.F64();
    h.FixedAccumulator = r.F64();
    h.FrameCount = r.I64();
    h.TimeScale = r.F32();
    h.FixedDeltaTime = r.F32();
    h.MaximumDeltaTime = r.F32();
    h.ScreenWidth = r.I32();
    h.ScreenHeight = r.I32();
    h.NamesHandedOut = r.I32();
    h.Level = r.I32();
    h.Arena = r.Str();
    h.FieldSize = r.I32();
    h.PlayerCar = r.Str();
    h.MaxVelocity = r.F32();
    h.Acceleration = r.F32();
    h.Steering = r.F32();
    for (float& c : h.PlayerColor)
        c = r.F32();
    // The smallest opponent is an empty string, which is just its 4-byte length.
    const uint32_t opponents = r.Count(4);
    for (uint32_t i = 0; i < opponents && r.Ok(); ++i)
        h.Opponents.push_back(r.Str());
    // The smallest entry takes 9 bytes: 4 for an empty key's length, 1 for the type and 4 for an
    // int, a float or an empty string.
    const uint32_t values = r.Count(9);
    for (uint32_t i = 0; i < values && r.Ok(); ++i) {
        std::string key = r.Str();
        const uint8_t type = r.U8();
        if (type == 0) {
            h.Save[key] = r.I32();
        } else if (type == 1) {
            h.Save[key] = r.F32();
        } else if (type == 2) {
            h.Save[key] = r.Str();
        } else {
            r.Fail("an unknown save value type");
        }
    }
    // Sizes the playback builds a screen and a field from: a damaged file must not ask for absurd ones.
    if (h.ScreenWidth < 1 || h.ScreenHeight < 1 || h.ScreenWidth > 16384 || h.ScreenHeight > 16384)
        r.Fail("an impossible screen size");
    if (h.NamesHandedOut < 0) r.Fail("a negative nickname position");
    if (h.FieldSize < 0 || h.FieldSize > 500) r.Fail("an impossible field size");
    // Written as a negated comparison so that NaN is refused as well; a test for <= 0 would let it
    // through.
    if (!(h.FixedDeltaTime > 0.0f) || !std::isfinite(h.GameTime)) r.Fail("impossible clocks");
}

}  // namespace

// Takes what is held at this moment. Bits follow the enum values, so reordering the engine's keys
// or buttons would change what recorded masks mean.
FrameInput FrameInput::Read(const engine::InputState& state) {
    FrameInput in;
    for (size_t k = 0; k < c_keyCount; ++k)
        if (state.GetKey(static_cast<engine::Key>(k))) in.Keys |= uint64_t{1} << k;
    in.Pointer = state.MousePosition();
    in.PointerPressed = state.GetMouseButton(0);
    in.GamepadConnected = state.GamepadConnected();
    for (size_t a = 0; a < in.Axes.size(); ++a)
        in.Axes[a] = state.GetGamepadAxis(static_cast<engine::GamepadAxis>(a));
    for (size_t b = 0; b < c_buttonCount; ++b)
        if (state.GetGamepadButton(static_cast<engine::GamepadButton>(b))) in.Buttons |= uint32_t{1} << b;
    in.Touches = state.Touches();
    in.Scroll = state.ScrollDelta();
    return in;
}

// Sets every key and button, held or not, so one that was released since the previous frame is
// cleared in the state.
void FrameInput::Apply(engine::InputState& state) const {
    for (size_t k = 0; k < c_keyCount; ++k)
        state.SetKey(static_cast<engine::Key>(k), (Keys >> k) & 1u);
    state.SetPointer(Pointer, PointerPressed);
    state.SetGamepadConnected(GamepadConnected);
    for (size_t a = 0; a < Axes.size(); ++a)
        state.SetGamepadAxis(static_cast<engine::GamepadAxis>(a), Axes[a]);
    for (size_t b = 0; b < c_buttonCount; ++b)
        state.SetGamepadButton(static_cast<engine::GamepadButton>(b), (Buttons >> b) & 1u);
    state.SetTouches(Touches);
    state.SetScrollDelta(Scroll);
}

bool FrameInput::operator==(const FrameInput& other) const {
    // Equal frame times keep c_time out of the result, leaving only the input to compare. The
    // comparison is by bits: 0 differs from -0, and a NaN equals an identical NaN.
    Frame a{0.0f, *this}, b{0.0f, other};
    return Differences(a, b) == 0;
}

std::string Encode(const Replay& replay) {
    // Built separately because its size is written ahead of it.
    Writer payload;
    WriteHeader(payload, replay.Head);
    WriteFrames(payload, replay.Frames);
    payload.U32(static_cast<uint32_t>(replay.SecondHashes.size()));
    for (uint64_t hash : replay.SecondHashes)
        payload.U64(hash);
    payload.Str(replay.End.EndState);
    payload.I32(replay.End.Position);
    payload.I32(replay.End.Kills);
    payload.I32(replay.End.Cars);

    Writer file;
    // The length is passed explicitly because c_magic has no terminating zero.
    file.Bytes.assign(c_magic, sizeof c_magic);
    file.U16(Replay::c_formatVersion);
    file.U32(static_cast<uint32_t>(payload.Bytes.size()));
    file.Bytes += payload.Bytes;
    // Computed before its own four bytes are appended, so it covers the magic, version, size and
    // payload. A 100-byte payload makes a file of 14 + 100 + 4 = 118 bytes.
    file.U32(Crc32(file.Bytes.data(), file.Bytes.size()));
    return file.Bytes;
}

std::optional<Replay> Decode(const std::string& bytes, std::string& why) {
    constexpr size_t prefix = sizeof c_magic + 2 + 4;
    // The shortest acceptable input is 14 + 4 = 18 bytes. Testing the length first keeps memcmp
    // inside the buffer and the subtractions below from wrapping.
    if (bytes.size() < prefix + 4 || std::memcmp(bytes.data(), c_magic, sizeof c_magic) != 0) {
        why = "not a Derby replay";
        return std::nullopt;
    }
    Reader head(bytes.data() + sizeof c_magic, 6);
    const uint16_t version = head.U16();
    const uint32_t size = head.U32();
    // Checked before size and checksum, so a replay of another version is reported as that and not
    // as damaged.
    if (version != Replay::c_formatVersion) {
        why = "replay format version " + std::to_string(version) + "; this game reads version " +
              std::to_string(Replay::c_formatVersion);
        return std::nullopt;
    }
    if (size != bytes.size() - prefix - 4) {
        why = size > bytes.size() - prefix - 4 ? "truncated (the file is shorter than its header says)"
                                               : "damaged (bytes after the end of the replay)";
        return std::nullopt;
    }
    Reader crc(bytes.data() + prefix + size, 4);
    if (crc.U32() != Crc32(bytes.data(), prefix + size)) {
        why = "damaged (the checksum does not match)";
        return std::nullopt;
    }
    // Limited to the payload, so a malformed field cannot run on into the checksum.
    Reader r(bytes.data() + prefix, size);
    Replay replay;
    ReadHeader(r, replay.Head);
    ReadFrames(r, replay.Frames);
    const uint32_t hashes = r.Count(8);
    for (uint32_t i = 0; i < hashes && r.Ok(); ++i)
        replay.SecondHashes.push_back(r.U64());
    replay.End.EndState = r.Str();
    replay.End.Position = r.I32();
    replay.End.Kills = r.I32();
    replay.End.Cars = r.I32();
    if (r.Ok() && r.Left() != 0) r.Fail("bytes after the result");
    // The one check that covers every read since the header; until here a failed reader has only
    // been handing out zeros.
    if (!r.Ok()) {
        why = "damaged (" + r.Why() + ")";
        return std::nullopt;
    }
    return replay;
}

std::optional<Replay> Load(const std::string& path, std::string& why) {
    struct stat info {};
    // Type and size are checked before opening, so that a pipe or device is not read and an
    // oversized file is not pulled into memory.
    if (::stat(path.c_str(), &info) != 0) {
        why = "cannot read " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > Replay::c_maxFileBytes) {
        why = path + " is not a replay file (not a regular file, or larger than " +
              std::to_string(Replay::c_maxFileBytes >> 20) + " MiB)";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that stat can see but the stream cannot open has failbit without eofbit and ends
    // here, instead of reaching Decode as empty bytes.
    if (!in.good() && !in.eof()) {
        why = "cannot read " + path;
        return std::nullopt;
    }
    std::optional<Replay> replay = Decode(bytes, why);
    if (!replay) why = path + ": " + why;
    return replay;
}

}  // namespace derby::replay
