#include "world/WorldFile.h"

#include <utility>

#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/System.h"
#include "world/ValueStream.h"

namespace tsy {

namespace {
// A window's file name stored whole when it fits the string field, else by its bare name
// when it lies beside the world.
std::string StoredWindowName(const std::string& name, const std::string& worldDir) {
    if (name.size() <= 255) return name;
    if (!worldDir.empty() && files::FilePath(name) == worldDir) return files::FileName(name);
    throw EError("File name too long: " + name);
}

void WriteView(TValueWriter& w, const TViewTransform& v) {
    w.WriteRawI32(v.ScaleNum);
    w.WriteRawI32(v.ScaleDen);
    w.WriteRawI32(v.OriginX);
    w.WriteRawI32(v.OriginY);
    // Level is signed: -3 is stored as the byte 253, and the int8_t cast in ReadView turns it back
    // into -3.
    w.WriteRawU8(static_cast<uint8_t>(v.Level));
}

TViewTransform ReadView(TValueReader& r) {
    TViewTransform v;
    v.ScaleNum = r.ReadRawI32();
    v.ScaleDen = r.ReadRawI32();
    v.OriginX = r.ReadRawI32();
    v.OriginY = r.ReadRawI32();
    v.Level = static_cast<int8_t>(r.ReadRawU8());
    // Every conversion divides by the scale; a level must be a floor.
    if (v.ScaleNum <= 0 || v.ScaleDen <= 0 || v.Level < -127) throw ERangeError();
    return v;
}

} // namespace

const char* WindowClassName(const TWindowData& data) {
    // The case numbers follow the order of alternatives in TWindowData and must change with it.
    switch (data.index()) {
    case 0:
        return MapperClassName;
    case 1:
        return EditFormClassName;
    default:
        return ImagerClassName;
    }
}

void WriteWindowList(TValueWriter& w, const std::vector<TWorldWindow*>& windows,
                     const std::string& worldDir) {
    w.WriteListBegin();
    for (TWorldWindow* win : windows) {
        const TWindowData data = win->SaveWindowData();
        w.WriteString(WindowClassName(data));
        if (const auto* map = std::get_if<TMapWindowData>(&data)) {
            WriteView(w, map->View);
            // A fixed 32 bytes without tag or count, enough for 256 entries of MapLayers.
            w.Write(map->DisplayedLayers.data(), map->DisplayedLayers.size());
        } else if (const auto* note = std::get_if<TNoteWindowData>(&data)) {
            w.WriteString(StoredWindowName(note->FileName, worldDir));
            w.WriteInteger(note->NoteNumber);
        } else {
            w.WriteString(StoredWindowName(std::get<TImageWindowData>(data).FileName, worldDir));
        }
        const TWindowPlacement p = win->WindowPlacement();
        w.WriteInteger(p.State);
        w.WriteInteger(p.Height);
        w.WriteInteger(p.Width);
        w.WriteInteger(p.Left);
        w.WriteInteger(p.Top);
    }
    w.WriteListEnd();
}

namespace {
using TWindowEntry = std::pair<TWindowData, TWindowPlacement>;

TWindowEntry ReadWindowEntry(TValueReader& r) {
    const std::string className = r.ReadString();
    TWindowData data;
    if (className == MapperClassName) {
        TMapWindowData map;
        map.View = ReadView(r);
        r.Read(map.DisplayedLayers.data(), map.DisplayedLayers.size());
        data = map;
    } else if (className == EditFormClassName) {
        TNoteWindowData note;
        note.FileName = r.ReadString();
        note.NoteNumber = static_cast<uint16_t>(r.ReadInteger(0, 65535));
        data = note;
    } else if (className == ImagerClassName) {
        data = TImageWindowData{r.ReadString()};
    } else {
        // The entry's length is unknown, so nothing after it can be read in step.
        throw EFilerError::InvalidValue();
    }
    TWindowPlacement p;
    p.State = static_cast<int16_t>(r.ReadInteger(0, 2));
    p.Height = static_cast<int16_t>(r.ReadInteger(-32768, 32767));
    p.Width = static_cast<int16_t>(r.ReadInteger(-32768, 32767));
    p.Left = static_cast<int16_t>(r.ReadInteger(-32768, 32767));
    p.Top = static_cast<int16_t>(r.ReadInteger(-32768, 32767));
    return {std::move(data), p};
}

// More windows than anyone works with come only from a damaged or made-up file, and each
// one costs a window surface and time.
constexpr size_t MaxWorldWindows = 64;

// The file a window shows, which its failure names; "" for a map window.
std::string WindowFile(const TWindowData& data) {
    if (const auto* note = std::get_if<TNoteWindowData>(&data)) return note->FileName;
    if (const auto* image = std::get_if<TImageWindowData>(&data)) return image->FileName;
    return {};
}

void CreateWindows(const std::vector<TWindowEntry>& entries, TWorldWindowHost* host, TOpenReport& report) {
    if (!host) return;
    size_t count = entries.size();
    if (count > MaxWorldWindows) {
        Warn("This world file lists " + std::to_string(count) + " windows; only the first " +
             std::to_string(MaxWorldWindows) + " are opened.");
        count = MaxWorldWindows;
    }
    // The list runs front-most first and each new window opens in front, so the back-most
    // is made first and the saved stacking comes back.
    for (auto it = entries.rend() - static_cast<std::ptrdiff_t>(count); it != entries.rend(); ++it) {
        const auto create = [&] {
            if (TWorldWindow* win = host->CreateDocumentWindow(it->first))
                win->SetWindowPlacement(it->second);
        };
        // A note or picture that cannot be read keeps its window closed; the others open.
        const std::string file = WindowFile(it->first);
        if (file.empty())
            create();
        else
            report.Read(file, create);
    }
}
} // namespace

void ReadWindowList(TValueReader& r, TWorldWindowHost* host, TOpenReport& report) {
    std::vector<TWindowEntry> entries;
    try {
        r.ReadListBegin();
        while (!r.EndOfList())
            entries.push_back(ReadWindowEntry(r));
        r.ReadListEnd();
    } catch (...) {
        // A damaged or cut list still brings back the windows read before the fault.
        CreateWindows(entries, host, report);
        throw;
    }
    CreateWindows(entries, host, report);
}

namespace {
void WriteWorldFile(const std::string& target, const Tworld& world, TWorldWindowHost* host,
                    const std::string& worldDir) {
    FileStream f(target, FileStream::Mode::Create);
    TValueWriter w(&f);
    w.WriteSignature();
    world.Save(w, worldDir);
    WriteWindowList(w, host ? host->DocumentWindows() : std::vector<TWorldWindow*>{}, worldDir);
    w.FlushBuffer();
    f.Flush();
}
} // namespace

void SaveWorldFile(const std::string& fileName, const Tworld& world, TWorldWindowHost* host) {
    if (files::Exists(fileName) && files::IsReadOnly(fileName)) throw EFOpenError::Create(fileName);
    // Names are stored relative to the world as the user named it; a link is saved through.
    const std::string dir = files::FilePath(fileName);
    const std::string target = files::ReplaceTarget(fileName);
    const std::string targetDir = files::FilePath(target);
    std::string temp;
    try {
        temp = files::MakeTemp("TSY", targetDir.empty() ? "." : targetDir);
    } catch (const EFOpenError&) {
        // A folder that takes no new file may still hold a writable world file: it is
        // written in place, without the safety of a replacement ("Cannot create file
        // NAME" when there is none to write).
        WriteWorldFile(fileName, world, host, dir);
        return;
    }
    try {
        WriteWorldFile(temp, world, host, dir);
        if (!files::ReplaceFile(temp, target)) throw InFile(EStreamError::Write(), fileName);
    } catch (EError& e) {
        e.NameForTemporary(temp, fileName);
        files::Delete(temp);
        throw;
    } catch (...) {
        files::Delete(temp);
        throw;
    }
}

std::string OpenWorldFile(const std::string& fileName, Tworld& world, TWorldWindowHost* host) {
    SetLayerSearchPathFor(files::Absolute(fileName));
    std::string name = ResolveLayerFile(fileName);
    if (name.empty()) name = fileName;
    FileStream f(name, FileStream::Mode::Read);
    TValueReader r(f);
    NamingFile(name, [&] { r.ReadSignature(); });
    if (host) host->CloseDocumentWindows();
    world.Clear();
    // What was left out is told once, after the rest, whether or not the open ends early.
    TOpenReport report;
    try {
        NamingFile(name, [&] {
            world.Load(r, report);
            ReadWindowList(r, host, report);
        });
    } catch (...) {
        report.Show();
        throw;
    }
    report.Show();
    return name;
}

} // namespace tsy
