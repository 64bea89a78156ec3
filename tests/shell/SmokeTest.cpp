// The real program on a virtual display: it starts on the sample campaign, its window comes
// up and shows the map, and it goes away when told to.
#include <QCoreApplication>
#include <QImage>
#include <QSet>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "support/TempDir.h"

namespace tsy::test {
namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& program) {
    const std::string cmd = "command -v " + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Runs on the virtual display. Every wait is a bounded number of short polls, and the
// program is killed whatever happened, so nothing outlives the script.
constexpr const char* Session = R"(#!/bin/sh
dir=$(dirname "$0")
"$1" "$dir/saltmarch.wld" >"$dir/program.log" 2>&1 &
pid=$!
found=no
i=0
while [ $i -lt 80 ]; do
  if ! kill -0 $pid 2>/dev/null; then break; fi
  if xwininfo -root -tree 2>/dev/null | grep -q '"Tessany": ("tessany"'; then found=yes; break; fi
  i=$((i + 1)); sleep 0.25
done
echo "window=$found" >"$dir/result"
# The window may stand before the map is painted: take shots until one shows more than a
# few colours.
i=0
while [ $found = yes ] && [ $i -lt 40 ]; do
  import -window root "$dir/shot.png" 2>/dev/null
  colours=$(identify -format '%k' "$dir/shot.png" 2>/dev/null || echo 0)
  if [ "${colours:-0}" -gt 200 ]; then break; fi
  i=$((i + 1)); sleep 0.25
done
if kill -0 $pid 2>/dev/null; then echo "alive=yes" >>"$dir/result"; else echo "alive=no" >>"$dir/result"; fi
kill -TERM $pid 2>/dev/null
i=0
while kill -0 $pid 2>/dev/null && [ $i -lt 20 ]; do i=$((i + 1)); sleep 0.25; done
kill -KILL $pid 2>/dev/null
wait $pid 2>/dev/null
echo "closed=yes" >>"$dir/result"
)";

TEST(Smoke, TheProgramOpensTheSampleCampaignInAWindowOnAVirtualDisplay) {
    for (const char* tool : {"xvfb-run", "xwininfo", "import", "identify", "timeout"})
        if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
    const std::string program = QCoreApplication::applicationDirPath().toStdString() + "/tessany";
    ASSERT_TRUE(fs::exists(program)) << program;

    TempDir dir;
    for (const auto& e : fs::directory_iterator(fs::path(SourceDir()) / "examples"))
        fs::copy_file(e.path(), dir.File(e.path().filename().string()));
    WriteFileBytes(dir.File("session.sh"), Session);
    fs::permissions(dir.File("session.sh"), fs::perms::owner_all, fs::perm_options::add);

    // The program's settings go to the test's folder, not the user's; it draws on the virtual
    // display, not on the test programs' offscreen platform.
    const std::string cmd = "cd '" + dir.Path() + "' && unset QT_QPA_PLATFORM && HOME='" + dir.Path() + "' XDG_CONFIG_HOME='" + dir.Path() +
                            "' timeout -k 5 90 xvfb-run -a -s '-screen 0 1024x768x24' ./session.sh '" + program +
                            "' >xvfb.log 2>&1";
    const int rc = std::system(cmd.c_str());
    const std::string result = ReadFileBytes(dir.File("result"));
    ASSERT_EQ(rc, 0) << result << ReadFileBytes(dir.File("xvfb.log"));
    EXPECT_EQ(result, "window=yes\nalive=yes\nclosed=yes\n") << ReadFileBytes(dir.File("program.log"));

    QImage shot(QString::fromStdString(dir.File("shot.png")));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(1024, 768));
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) colours.insert(shot.pixel(x, y));
    // The map of the region is drawn in far more than a handful of colours.
    EXPECT_GT(colours.size(), 200) << "the screen shows " << colours.size() << " colours";
}

} // namespace
} // namespace tsy::test
