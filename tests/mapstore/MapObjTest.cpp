#include "mapstore/MapObj.h"

#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

TEST(MapObjRecord, EveryKindRoundTrips) {
    test::TempDir dir;
    const std::string path = dir.File("objs.dat");
    for (uint8_t kind : {0, 1, 2, 3, 5, 6, 7}) {
        auto obj = CreateByKind(kind);
        ASSERT_TRUE(obj);
        EXPECT_EQ(obj->Kind(), kind);
        obj->Name = "Tower";
        if (auto* line = dynamic_cast<TMapLine*>(obj.get())) {
            line->Points[1] = {100, 200};
            line->Points[2] = {300, 400};
            line->NodeCount = 2;
        }
        obj->Entry.DataPos = 10;
        {
            FileStream out(path, FileStream::Mode::Create);
            obj->WriteData(out);
        }
        auto back = CreateByKind(kind);
        back->Entry = obj->Entry;
        FileStream in(path, FileStream::Mode::Read);
        back->ReadData(in);
        EXPECT_EQ(back->Name, "Tower");
        EXPECT_EQ(back->NodeCount, obj->NodeCount);
    }
    EXPECT_EQ(CreateByKind(4), nullptr);
    EXPECT_EQ(CreateByKind(8), nullptr);
}

} // namespace
} // namespace tsy
