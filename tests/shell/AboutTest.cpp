// The about box and splash screen.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <cstdio>
#include <gtest/gtest.h>

#include "platform/System.h"
#include "shell/About1.h"
#include "shell/Layerdlg.h"
#include "support/TempDir.h"

namespace tsy {
namespace {

std::vector<std::string> Listed(const TAboutBox& box) {
    std::vector<std::string> out;
    for (int i = 0; i < box.Contributors->count(); ++i)
        out.push_back(box.Contributors->item(i)->text().toStdString());
    return out;
}

TEST(AboutBox, ShowsTheProgramsTexts) {
    TAboutBox box;
    EXPECT_EQ(box.windowTitle().toStdString(), "About");
    EXPECT_EQ(box.ProductName->text().toStdString(), "TESSANY");
    EXPECT_EQ(box.Version->text().toStdString(), "Version 0.2 Alpha");
    EXPECT_EQ(box.Comments->text().toStdString(), "Contributors Roll of Honour");
    EXPECT_FALSE(box.Copyright->text().isEmpty());
    EXPECT_FALSE(box.ProgramIcon->pixmap().isNull());
    EXPECT_EQ(box.OKButton->text().toStdString(), "OK");
}

TEST(AboutBox, CreditsTheDataShippedBesideTheProgram) {
    // The real credits file lies beside the test program, as beside tessany.
    const auto lines = TAboutBox::ContributorLines();
    // Stops the test here if the list is too short, because lines[0] is read next.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "The Tessany developers");
    bool coast = false;
    // rfind with position 0 only matches at the start, so this is a prefix test.
    for (const auto& l : lines) coast |= l.rfind("coast.lib: ", 0) == 0;
    EXPECT_TRUE(coast);
    TAboutBox box;
    EXPECT_EQ(Listed(box), lines);
}

TEST(AboutBox, OneLinePerCreditParagraph) {
    test::TempDir dir;
    files::SetProgramDir(dir.Path());
    // Blank lines separate paragraphs, and a line break with its indentation, CRLF included,
    // becomes one space. The heading paragraph is dropped, but a credit that comes first is kept.
    struct Case {
        const char* credits;
        std::vector<std::string> lines;
    } cases[] = {
        {"Data shipped with Tessany.\n\nicons.ilb: drawn by A,\n  public domain.\n\n\n"
         "coast.lib: from B\r\nunder ISC.\r\n",
         {"The Tessany developers", "icons.ilb: drawn by A, public domain.", "coast.lib: from B under ISC."}},
        {"maps.ilb: by C.\n", {"The Tessany developers", "maps.ilb: by C."}}, // no heading
        {"", {"The Tessany developers"}},
    };
    for (const auto& c : cases) {
        test::WriteFileBytes(dir.File("CREDITS"), c.credits);
        EXPECT_EQ(TAboutBox::ContributorLines(), c.lines) << c.credits;
    }
    // A missing file gives the same single line as an empty one.
    std::remove(dir.File("CREDITS").c_str());
    EXPECT_EQ(TAboutBox::ContributorLines(), std::vector<std::string>{"The Tessany developers"});
    // The directory outlives this test, and other tests here read the real credits.
    files::SetProgramDir("");
}

TEST(AboutBox, SplashHidesOkAndShowsAtOnce) {
    TAboutBox box;
    box.ShowAsSplash();
    EXPECT_TRUE(box.isVisible());
    EXPECT_FALSE(box.isModal());
    // The box itself is visible, so the button must have been hidden on its own account.
    EXPECT_FALSE(box.OKButton->isVisible());
}

TEST(AboutBox, ModalBoxClosesWithOk) {
    bool shown = false;
    // The runner stands in for the modal loop, so nothing waits for a user: it gets the dialog,
    // clicks OK and returns the result.
    SetModalRunner([&](QDialog& dlg) {
        auto* box = dynamic_cast<TAboutBox*>(&dlg);
        EXPECT_NE(box, nullptr);
        if (box) {
            // isHidden asks about the button alone; isVisible would also be false while the box
            // has not been shown.
            EXPECT_FALSE(box->OKButton->isHidden());
            box->OKButton->click();
        }
        shown = true;
        return dlg.result();
    });
    TAboutBox::Execute();
    // The runner holds a reference to `shown`, so it must be removed before this test returns.
    SetModalRunner(nullptr);
    // Proves that Execute went through the runner; otherwise the checks inside it would be skipped
    // unnoticed.
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace tsy
