#pragma once
// What every tessany-util subcommand prints the same way: texts, colours, the usage line and
// the note that a file is damaged.
#include <string>

#include "mapstore/Types.h"
#include "platform/Dialogs.h"

namespace tsy::util {

// Windows-1252 text as quoted ASCII: printable characters as they are, others as \xNN.
std::string Quoted(const std::string& s);

// A colour as the file's 32-bit value, 0x00BBGGRR.
std::string Color(TColorRef32 c);

// Says "usage: tessany-util USAGE" on standard error; returns the status of a wrong command line.
int UsageError(const char* usage);

// Returns status; when it is not 0, first says on standard error that the file is damaged.
int DamagedUnlessZero(const std::string& file, int status);

// Warnings go to standard error and are counted.
class CountingDialogs final : public Dialogs {
  public:
    int Warnings = 0;
    ModalResult MessageDlg(const std::string& text, MsgKind, unsigned) override;
    void ShowMessage(const std::string& text) override { MessageDlg(text, MsgKind::Information, mbOK); }
    bool InputQuery(const std::string&, const std::string&, std::string&, int) override { return false; }
    bool OpenFile(FileDialogSpec&) override { return false; }
    bool SaveFile(FileDialogSpec&) override { return false; }
    bool ChooseFont(Font&) override { return false; }
};

} // namespace tsy::util
