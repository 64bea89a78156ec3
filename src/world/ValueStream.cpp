/*
 * Writes and reads values that are each led by a tag byte naming their type. The writer's methods
 * end in Write, which collects bytes and passes them to a stream if there is one; the reader's
 * methods end in Read, which takes from a stream or a block of memory. EndOfList looks one byte
 * ahead and leaves it in peeked_, which Read delivers first. Floats are stored in the ten-byte
 * extended format and pass through the two conversion functions.
 */
#include "world/ValueStream.h"

#include <bit>
#include <cstring>

#include "platform/Errors.h"
#include "platform/FileStream.h"

namespace tsy {

namespace {
constexpr size_t kWriteBuffer = 255;
constexpr char kSignature[4] = {'T', 'P', 'F', '0'};

// m >> shift, rounded to nearest with ties to even.
uint64_t RoundShift(uint64_t m, int shift) {
    if (shift <= 0) return m;
    if (shift > 64) return 0;
    // Shifting 64 bits by 64 is undefined in C++, so that case is set apart here and for rest.
    const uint64_t kept = shift == 64 ? 0 : m >> shift;
    const uint64_t half = uint64_t{1} << (shift - 1);
    const uint64_t rest = shift == 64 ? m : m & ((half << 1) - 1);
    // 10 with shift 2 is 2.5 and gives the even 2; 14 is 3.5 and gives 4.
    if (rest > half || (rest == half && (kept & 1))) return kept + 1;
    return kept;
}
} // namespace

// Finite values lose nothing, since the extended mantissa has room for all 52 fraction bits; its
// leading 1 is stored, not implied. For 1.0 the exponent 1023 becomes 16383 and only bit 63 of the
// mantissa is set.
void DoubleToExtended(double v, uint8_t out[10]) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    const uint16_t sign = static_cast<uint16_t>((bits >> 63) << 15);
    const int exp = static_cast<int>((bits >> 52) & 0x7FF);
    const uint64_t frac = bits & ((uint64_t{1} << 52) - 1);
    uint64_t mant = 0;
    int e = 0;          // biased by 16383
    if (exp == 0x7FF) { // infinity or NaN
        e = 0x7FFF;
        mant = (uint64_t{1} << 63) | (frac << 11);
    } else if (exp == 0) {
        if (frac != 0) {                             // subnormal: normalise, the extended range holds it
            const int lead = std::countl_zero(frac); // 12..63
            mant = frac << lead;
            // The smallest subnormal, frac 1, has lead 63 and gets 16383 - 1022 - 52 = 15309,
            // which stands for 2^-1074.
            e = 16383 - 1022 - (lead - 11);
        }
    } else {
        mant = (uint64_t{1} << 63) | (frac << 11);
        e = exp - 1023 + 16383;
    }
    std::memcpy(out, &mant, 8);
    const uint16_t se = static_cast<uint16_t>(sign | e);
    out[8] = static_cast<uint8_t>(se & 0xFF);
    out[9] = static_cast<uint8_t>(se >> 8);
}

double ExtendedToDouble(const uint8_t in[10]) {
    uint64_t mant;
    std::memcpy(&mant, in, 8);
    const uint16_t se = static_cast<uint16_t>(in[8] | (in[9] << 8));
    const uint64_t sign = static_cast<uint64_t>(se >> 15) << 63;
    const int e = se & 0x7FFF;
    if (e == 0x7FFF) {
        // The shift drops the stored leading 1; anything left makes it a NaN, whose payload is
        // replaced by one fixed bit.
        const bool nan = (mant << 1) != 0;
        return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52) | (nan ? uint64_t{1} << 51 : 0));
    }
    // Must precede the normalising, where 64 leading zeros would mean a shift by 64.
    if (mant == 0) return std::bit_cast<double>(sign);
    // value = mant * 2^(E - 63); extended denormals use the exponent of e = 1.
    int E = (e == 0 ? 1 : e) - 16383;
    const int lead = std::countl_zero(mant);
    mant <<= lead;
    E -= lead;
    if (E > 1023) return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52));
    uint64_t out;
    if (E >= -1022) {
        // 53 significant bits; a carry into bit 53 lands in the exponent field by itself.
        const uint64_t r = RoundShift(mant, 11);
        // r still contains the leading 1 at bit 52, which adds one to the exponent field, hence
        // 1022 and not 1023. For 1.0, E is 0 and the field becomes 1022 + 1 = 1023.
        out = (static_cast<uint64_t>(E + 1022) << 52) + r;
    } else {
        // Subnormal: fewer bits kept; rounding up to 2^52 gives the smallest normal.
        out = RoundShift(mant, 11 + (-1022 - E));
    }
    return std::bit_cast<double>(sign | out);
}

void TValueWriter::WriteSignature() {
    Write(kSignature, 4);
}

// The smallest type that holds the value is used: 127 takes a tag and one byte, 128 a tag and two.
void TValueWriter::WriteInteger(int32_t v) {
    if (v >= -128 && v <= 127) {
        Tag(vaInt8);
        WriteRawU8(static_cast<uint8_t>(v));
    } else if (v >= -32768 && v <= 32767) {
        Tag(vaInt16);
        const uint8_t b[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF)};
        Write(b, 2);
    } else {
        Tag(vaInt32);
        WriteRawI32(v);
    }
}

void TValueWriter::WriteFloat(double v) {
    uint8_t b[10];
    DoubleToExtended(v, b);
    Tag(vaExtended);
    Write(b, 10);
}

void TValueWriter::WriteString(const std::string& s) {
    // The length is stored in one byte. The check comes before the tag, so a refused string adds
    // nothing to the output.
    if (s.size() > 255) throw ERangeError();
    Tag(vaString);
    WriteRawU8(static_cast<uint8_t>(s.size()));
    Write(s.data(), s.size());
}

void TValueWriter::WriteRawI32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                          static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
    Write(b, 4);
}

void TValueWriter::Write(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
    // With a stream, fewer than 255 bytes wait here for more or for FlushBuffer; without one, they
    // stay in bytes_.
    if (stream_ && bytes_.size() >= kWriteBuffer) FlushBuffer();
}

void TValueWriter::FlushBuffer() {
    if (!stream_ || bytes_.empty()) return;
    stream_->Write(bytes_.data(), bytes_.size());
    bytes_.clear();
}

void TValueReader::Read(void* out, size_t n) {
    // An empty read must leave a peeked byte in place for the next call.
    if (n == 0) return;
    auto* dst = static_cast<uint8_t*>(out);
    if (peeked_ >= 0) {
        *dst++ = static_cast<uint8_t>(peeked_);
        peeked_ = -1;
        if (--n == 0) return;
    }
    if (stream_) {
        stream_->Read(dst, n);
        return;
    }
    // Compared by subtraction, as pos_ + n could wrap round for a large n.
    if (n > size_ - pos_) throw EStreamError::Read();
    std::memcpy(dst, data_ + pos_, n);
    pos_ += n;
}

uint8_t TValueReader::ReadRawU8() {
    uint8_t v;
    Read(&v, 1);
    return v;
}

int32_t TValueReader::ReadRawI32() {
    uint8_t b[4];
    Read(b, 4);
    return static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

uint8_t TValueReader::NextTag() {
    return ReadRawU8();
}

void TValueReader::ReadSignature() {
    char sig[4];
    Read(sig, 4);
    if (std::memcmp(sig, kSignature, 4) != 0) throw EFilerError::InvalidFormat();
}

void TValueReader::ReadListBegin() {
    if (NextTag() != vaList) throw EFilerError::InvalidValue();
}

void TValueReader::ReadListEnd() {
    if (NextTag() != vaNull) throw EFilerError::InvalidValue();
}

// Does not consume the end mark: ReadListEnd still has to be called. Repeated calls see the same
// byte.
bool TValueReader::EndOfList() {
    if (peeked_ < 0) peeked_ = ReadRawU8();
    return peeked_ == vaNull;
}

int32_t TValueReader::ReadInteger() {
    switch (NextTag()) {
    case vaInt8:
        return static_cast<int8_t>(ReadRawU8());
    case vaInt16: {
        uint8_t b[2];
        Read(b, 2);
        return static_cast<int16_t>(b[0] | (b[1] << 8));
    }
    case vaInt32:
        return ReadRawI32();
    default:
        throw EFilerError::InvalidValue();
    }
}

int32_t TValueReader::ReadInteger(int32_t lo, int32_t hi) {
    const int32_t v = ReadInteger();
    if (v < lo || v > hi) throw ERangeError();
    return v;
}

double TValueReader::ReadFloat() {
    if (NextTag() != vaExtended) throw EFilerError::InvalidValue();
    uint8_t b[10];
    Read(b, 10);
    return ExtendedToDouble(b);
}

std::string TValueReader::ReadString() {
    if (NextTag() != vaString) throw EFilerError::InvalidValue();
    std::string s(ReadRawU8(), '\0');
    Read(s.data(), s.size());
    return s;
}

bool TValueReader::ReadBoolean() {
    // The tag itself is the value; no data follows.
    switch (NextTag()) {
    case vaFalse:
        return false;
    case vaTrue:
        return true;
    default:
        throw EFilerError::InvalidValue();
    }
}

} // namespace tsy
