#pragma once
// The tagged value encoding of world files: each value is a tag byte and its payload,
// little-endian; some fields are raw bytes without a tag. Both ends work on a file or on
// bytes in memory.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"

namespace tsy {

class FileStream;

enum TValueTag : uint8_t {
    vaNull = 0, // end of list
    vaList = 1, // start of list
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5, // 80-bit float
    vaString = 6,   // length byte, then the characters
    vaFalse = 8,
    vaTrue = 9,
};

// The 80-bit extended form of a double (exact) and back (rounded to nearest, ties to even;
// values beyond the double range become infinities).
void DoubleToExtended(double v, uint8_t out[10]);
double ExtendedToDouble(const uint8_t in[10]);

// Collects values in a 255-byte buffer and writes it to the stream when full; without a
// stream the bytes stay in memory (Bytes()).
class TValueWriter {
  public:
    explicit TValueWriter(FileStream* stream = nullptr) : stream_(stream) {}

    void WriteSignature(); // "TPF0"
    void WriteListBegin() { Tag(vaList); }
    void WriteListEnd() { Tag(vaNull); }
    // In the smallest of tags 2, 3 and 4 that holds v.
    void WriteInteger(int32_t v);
    void WriteFloat(double v);
    // Throws ERangeError for more than 255 characters.
    void WriteString(const std::string& s);
    void WriteBoolean(bool b) { Tag(b ? vaTrue : vaFalse); }
    // Raw bytes, no tag.
    void Write(const void* data, size_t n);
    void WriteRawU8(uint8_t v) { Write(&v, 1); }
    void WriteRawI32(int32_t v);
    // Hands the buffered bytes to the stream.
    void FlushBuffer();

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

  private:
    void Tag(TValueTag t) { WriteRawU8(t); }
    FileStream* stream_;
    std::vector<uint8_t> bytes_;
};

// Reads the tagged values. Failures: "Invalid stream format" (signature), "Invalid property
// value" (a value of another tag than asked for), "Stream read error" (the data ends).
class TValueReader {
  public:
    explicit TValueReader(FileStream& stream) : stream_(&stream) {}
    TValueReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    void ReadSignature();
    void ReadListBegin();
    void ReadListEnd();
    // True when the next value is the end of a list (it is not consumed).
    bool EndOfList();
    // Any of the three integer tags.
    int32_t ReadInteger();
    // An integer that must lie in lo..hi, else "Range check error".
    int32_t ReadInteger(int32_t lo, int32_t hi);
    double ReadFloat();
    std::string ReadString();
    bool ReadBoolean();
    // Raw bytes, no tag.
    void Read(void* out, size_t n);
    uint8_t ReadRawU8();
    int32_t ReadRawI32();

  private:
    uint8_t NextTag();
    FileStream* stream_ = nullptr;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    int peeked_ = -1;
};

} // namespace tsy
