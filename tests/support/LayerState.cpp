/*
 * Takes a snapshot of a layer file that can be compared with another by value. ReadLayerState
 * walks the index from entry 1, has live objects written out again to a scratch file, and collects
 * their links from the layer's link file. PrintTo gives a short form of the result for failure
 * messages.
 */
#include "support/LayerState.h"

#include "links/LinkDatabase.h"
#include "platform/FileStream.h"

namespace tsy::test {

namespace {

// The record as the object writes it (a record read back from the file need not be bytes the
// file holds in one piece).
std::string RecordBytes(TMapObj& obj, FileStream& scratch) {
    // Reading back counts on the record starting at offset 0 and on the stream standing at its end
    // after WriteData. The scratch file is not cut between records, so after one of 60 bytes a
    // record of 40 is followed by an old tail, which the size keeps out.
    const int32_t pos = obj.Entry.DataPos;
    obj.Entry.DataPos = 0;
    obj.WriteData(scratch);
    obj.Entry.DataPos = pos;
    std::string bytes(static_cast<size_t>(scratch.Position()), '\0');
    scratch.Seek(0);
    scratch.Read(bytes.data(), bytes.size());
    return bytes;
}

} // namespace

void PrintTo(const LayerState& state, std::ostream* os) {
    *os << state.Header.Count << " entries:";
    for (size_t i = 0; i < state.Entries.size(); ++i) {
        const TObjEntry& e = state.Entries[i];
        *os << " [" << i + 1 << " kind " << int(e.Kind) << " at " << e.DataPos << " (" << e.Bounds.Left << ","
            << e.Bounds.Top << ")-(" << e.Bounds.Right << "," << e.Bounds.Bottom << ") record "
            << state.Records[i].size() << " links " << state.Links[i].size() << "]";
    }
}

LayerState ReadLayerState(const std::string& layer, const Tworld& world, const std::string& scratch) {
    LayerState st;
    TMapDatabase db(layer, TMapDatabase::OpenMode::ReadOnly);
    FileStream out(scratch, FileStream::Mode::Create);
    st.Header = db.FileHeader();
    for (int n = 1; n <= db.Count(); ++n) {
        TObjEntry e;
        // An unreadable entry ends the walk, so Entries may hold fewer than Header.Count.
        if (!db.ReadEntry(static_cast<uint16_t>(n), e)) break;
        st.Entries.push_back(e);
        std::string record;
        std::vector<std::pair<int, uint16_t>> links;
        std::unique_ptr<TMapObj> obj;
        if (e.Live() && db.LoadObject(static_cast<uint16_t>(n), obj)) {
            record = RecordBytes(*obj, out);
            // Without links the link file is not opened, so it need not exist.
            if (e.LinkPos > 0) {
                TLinkDatabase ldb(LinkFileName(layer));
                std::vector<std::unique_ptr<TLinkObj>> list;
                ldb.ReadLinks(e.LinkPos, list, world);
                for (auto& l : list)
                    links.emplace_back(l->LinkKind, l->Value);
            }
        }
        // Pushed for dead entries too, to keep the three lists in step; PrintTo uses one index for
        // them.
        st.Records.push_back(record);
        st.Links.push_back(links);
    }
    return st;
}

} // namespace tsy::test
