#pragma once
// The program's error model: EAbort ends a user operation silently; every other error's
// text is shown by the command guard and the program goes on.
#include <stdexcept>
#include <string>

namespace tsy {

// Abandons the whole user operation; the store that threw it has already told the user.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// Base of the errors whose text is shown to the user as it stands (Windows-1252 bytes).
class EError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EStreamError : public EError {
public:
    using EError::EError;
    static EStreamError Read() { return EStreamError("Stream read error"); }
    static EStreamError Write() { return EStreamError("Stream write error"); }
};

class EFilerError : public EError {
public:
    using EError::EError;
    static EFilerError InvalidFormat() { return EFilerError("Invalid stream format"); }
    static EFilerError InvalidValue() { return EFilerError("Invalid property value"); }
};

class ERangeError : public EError {
public:
    ERangeError() : EError("Range check error") {}
};

class EFOpenError : public EError {
public:
    using EError::EError;
    static EFOpenError Open(const std::string& name) { return EFOpenError("Cannot open file " + name); }
    static EFOpenError Create(const std::string& name) { return EFOpenError("Cannot create file " + name); }
};

// A file another program (another instance of this one) holds open for writing.
class EFileInUse : public EFOpenError {
public:
    explicit EFileInUse(const std::string& name) : EFOpenError(name + " is in use by another program") {}
};

class EInOutError : public EError {
public:
    EInOutError(int code, const std::string& text) : EError(text), Code(code) {}
    static EInOutError NotFound() { return EInOutError(2, "File not found"); }
    static EInOutError ReadBeyondEnd() { return EInOutError(100, "Read beyond end of file"); }
    static EInOutError DiskFull() { return EInOutError(101, "Disk full"); }
    static EInOutError Other(int code) { return EInOutError(code, "I/O error " + std::to_string(code)); }
    int Code;
};

class EConvertError : public EError {
public:
    using EError::EError;
};

} // namespace tsy
