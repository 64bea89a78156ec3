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
// The file it happened in, when known, is kept beside the text, which stays as it is.
class EError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    const std::string& FileName() const { return fileName_; }
    // The innermost file named wins: the one whose bytes were wrong.
    void NameFile(const std::string& fileName) {
        if (fileName_.empty()) fileName_ = fileName;
    }
    // A temporary file stands for the file it is to replace: its errors name that one.
    void NameForTemporary(const std::string& temp, const std::string& fileName) {
        if (fileName_ == temp) fileName_ = fileName;
    }

private:
    std::string fileName_;
};

// The text a user reads: the error's own, and the file's name on a second line when the
// text does not name it already.
std::string ErrorMessage(const std::exception& e);

// The error e, naming fileName.
template <class E> E InFile(E e, const std::string& fileName) {
    e.NameFile(fileName);
    return e;
}

// Runs work; an error of the program's own model leaving it names fileName unless it named
// a file already.
template <class Work> decltype(auto) NamingFile(const std::string& fileName, Work&& work) {
    try {
        return work();
    } catch (EError& e) {
        e.NameFile(fileName);
        throw;
    }
}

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
