// The small dialogs: user coordinates, gridding, fractal parameters and the layer chooser.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

#include "controls/Pgsctls.h"
#include "controls/numedit.h"
#include "platform/Errors.h"
#include "shell/Fractdlg.h"
#include "shell/Griddlg.h"
#include "shell/Layerdlg.h"
#include "shell/Printdlg.h"
#include "shell/Usercdlg.h"
#include "support/ScriptedDialogs.h"
#include "world/Backdrop.h"
#include "world/World.h"
#include "world/WorldGrid.h"

namespace tsy {
namespace {

// Answers the next modal dialog of type D with answer(dialog) instead of a user.
template <class D>
class Answer {
  public:
    // Installs a process-wide modal runner for as long as this object lives. The dialog under test
    // is handed to the callback on the same call stack, so Execute returns as soon as the callback
    // has clicked its button.
    explicit Answer(std::function<void(D&)> answer) {
        // The callback is captured by copy, because the constructor's parameter is gone by the
        // time a dialog runs.
        SetModalRunner([answer](QDialog& dlg) {
            auto* d = dynamic_cast<D*>(&dlg);
            // A dialog of another type fails the test and counts as cancelled, so the code under
            // test carries on instead of waiting for input.
            if (!d) {
                ADD_FAILURE() << "unexpected dialog " << dlg.windowTitle().toStdString();
                return int(QDialog::Rejected);
            }
            answer(*d);
            // The result is whatever the clicked button left in the dialog. A click that is
            // refused therefore does not come back as Accepted.
            return dlg.result();
        });
    }
    // Clears the runner rather than restoring an earlier one, so two Answers must not overlap: the
    // end of the inner one would leave the outer one without effect. Tests that need several put
    // each in its own block.
    ~Answer() { SetModalRunner(nullptr); }
};

// Types text into a number field as a user would, without leaving it.
void Type(TNumberEdit* e, const QString& text) {
    // The order matters: QLineEdit::setText clears the modified flag, so the flag has to be set
    // afterwards for the text to look typed.
    e->setText(text);
    e->setModified(true);
}

// The ends of both axes in user units, in the order in which the cases list them.
struct UserCoords {
    double MinX, MaxX, MinY, MaxY;
    // True ticks Orientation: Y then grows upwards from the bottom, which the world stores as a
    // negative ScaleY.
    bool Bottom;
};

// Only fills in the text; the values follow when OK is clicked or ReadText is called. The format
// has no decimals, so cases must use whole numbers, and it writes 250000000 in full where the
// default format would give 2.5e+08.
void Enter(TUserCoordsDlg& d, const UserCoords& c) {
    Type(d.Minx, QString::number(c.MinX, 'f', 0));
    Type(d.MaxX, QString::number(c.MaxX, 'f', 0));
    Type(d.MinY, QString::number(c.MinY, 'f', 0));
    Type(d.MaxY, QString::number(c.MaxY, 'f', 0));
    d.Orientation->setChecked(c.Bottom);
}

TEST(UserCoordsDlg, TakesTheCornersAndShowsThemAgain) {
    Tworld world;
    {
        // The OK button itself must read what is still only typed into the fields.
        Answer<TUserCoordsDlg> a([](TUserCoordsDlg& d) {
            Enter(d, {0, 1000, 0, 1000, true});
            d.OKBtn->click();
        });
        ASSERT_TRUE(TUserCoordsDlg::Execute(world));
    }
    // An X extent of 1000 over the world's 250000000 units gives 1000 / 250000000 = 0.000004.
    EXPECT_DOUBLE_EQ(world.ScaleX, 0.000004);
    // With the origin at the bottom the scale is negative and the offset is the upper end. World Y
    // 0 reads 1000, and world Y 250000000 reads 1000 - 250000000 * 0.000004 = 0.
    EXPECT_DOUBLE_EQ(world.ScaleY, -0.000004);
    EXPECT_DOUBLE_EQ(world.OffsetX, 0);
    EXPECT_DOUBLE_EQ(world.OffsetY, 1000);

    // A fresh dialog knows only what the world stores, so nothing left over in the first dialog
    // can make these checks pass.
    TUserCoordsDlg again;
    again.LoadFrom(world);
    EXPECT_DOUBLE_EQ(static_cast<double>(again.Minx->Value()), 0);
    EXPECT_DOUBLE_EQ(static_cast<double>(again.MaxX->Value()), 1000);
    EXPECT_DOUBLE_EQ(static_cast<double>(again.MinY->Value()), 0);
    EXPECT_DOUBLE_EQ(static_cast<double>(again.MaxY->Value()), 1000);
    EXPECT_TRUE(again.Orientation->isChecked());
    EXPECT_EQ(again.MaxX->text().toStdString(), "1000");
}

TEST(UserCoordsDlg, RoundTripsBothOrientations) {
    const UserCoords cases[] = {
        {-500, 1500, 20, 80, false},
        {-500, 1500, 20, 80, true},
        {10, 10, 5, 5, false}, // equal ends are accepted
        {0, 250000000, 0, 250000000, true},
    };
    for (const auto& c : cases) {
        Tworld world;
        TUserCoordsDlg d;
        d.LoadFrom(world);
        Enter(d, c);
        // No OK button is clicked here, so the typed text has to be turned into values before
        // ApplyTo takes them.
        for (TNumberEdit* e : {d.Minx, d.MaxX, d.MinY, d.MaxY}) e->ReadText();
        d.ApplyTo(world);

        TUserCoordsDlg again;
        again.LoadFrom(world);
        SCOPED_TRACE(c.MinX);
        // The ends are not stored themselves but worked out again from scale and offset, hence a
        // tolerance instead of an exact match.
        EXPECT_NEAR(static_cast<double>(again.Minx->Value()), c.MinX, 1e-6);
        EXPECT_NEAR(static_cast<double>(again.MaxX->Value()), c.MaxX, 1e-6);
        EXPECT_NEAR(static_cast<double>(again.MinY->Value()), c.MinY, 1e-6);
        EXPECT_NEAR(static_cast<double>(again.MaxY->Value()), c.MaxY, 1e-6);
        // Equal Y ends read back unchecked: nothing tells the two orientations apart.
        EXPECT_EQ(again.Orientation->isChecked(), c.Bottom && c.MinY != c.MaxY);
    }
}

TEST(UserCoordsDlg, LeavingAnAxisFillsTheOtherInProportionUntilUnticked) {
    Tworld world;
    TUserCoordsDlg d;
    d.LoadFrom(world);
    ASSERT_TRUE(d.SquareUnits->isChecked()) << "the default world has square units";
    // Types into a field and then sends it the focus-out event that Tab would cause. Sending it
    // directly makes the dialog react before the next line and does not depend on the test window
    // really having the focus.
    const auto leave = [](TNumberEdit* e, const char* text) {
        Type(e, text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &out);
    };
    leave(d.Minx, "0");
    // X now runs from 0 to 5280. Y still starts at 0, so its upper end becomes 0 + 5280.
    leave(d.MaxX, "5280");
    EXPECT_EQ(d.MaxY->Value(), 5280) << "Y runs as far as X from its minimum";
    // The field just left keeps its value and the other axis gives way: Y now spans 5280 - 100 =
    // 5180, so with its minimum at 0 the upper end of X becomes 5180.
    leave(d.MinY, "100");
    EXPECT_EQ(d.MaxY->Value(), 5280);
    EXPECT_EQ(d.MaxX->Value(), 5180) << "changing Y's extent fills X";

    d.SquareUnits->setChecked(false);
    leave(d.MaxY, "900");
    EXPECT_EQ(d.MaxX->Value(), 5180) << "unticked, each axis keeps what was typed";

    // ApplyTo was not called, so ScaleY is still -1. Scales 2 and -1 differ in size, while the
    // default 1 and -1 count as square: the sign does not matter.
    world.ScaleX = 2;
    d.LoadFrom(world);
    EXPECT_FALSE(d.SquareUnits->isChecked()) << "a world whose units are not square opens unticked";
}

TEST(UserCoordsDlg, ShowsTheDefaultWorldWithYUpwardsFromTheBottom) {
    Tworld world; // ScaleY -1, OffsetY WorldMax
    TUserCoordsDlg d;
    d.LoadFrom(world);
    EXPECT_EQ(d.Minx->Value(), 0);
    EXPECT_EQ(d.MaxX->Value(), WorldMax);
    EXPECT_EQ(d.MinY->Value(), 0);
    EXPECT_EQ(d.MaxY->Value(), WorldMax);
    EXPECT_TRUE(d.Orientation->isChecked());
    EXPECT_EQ(d.Units->currentText().toStdString(), "Metres");
    EXPECT_EQ(d.windowTitle().toStdString(), "Set User Coordinates");
    EXPECT_EQ(d.Units->count(), 9);
    EXPECT_EQ(d.Minx->toolTip().toStdString(), "Enter minimum possible X value");
    EXPECT_EQ(d.Minx->DisplayFormat().toStdString(), "0.;(0.)");
}

// Kinds other than 9 stand for units the dialog knows and shows in its own spelling, so MILES
// comes back as miles. Kind 9 means the unit is kept by its name.
TEST(UserCoordsDlg, UnitsAreLookedUpWithCaseIgnoredOrKeptAsTyped) {
    struct Case {
        const char* typed;
        uint8_t kind;
        const char* name;
        const char* shownAgain;
    } cases[] = {
        {"feet", 3, "", "feet"},
        {"MILES", 5, "", "miles"},
        {"Metres", 0, "", "Metres"},
        {"furlongs", 9, "furlongs", "furlongs"},
        {"Fu\xC3\x9F", 9, "Fu\xDF", "Fu\xC3\x9F"}, // kept in the file's code page
    };
    for (const auto& c : cases) {
        Tworld world;
        TUserCoordsDlg d;
        d.LoadFrom(world);
        // Sets the text without choosing a list entry, so it is ApplyTo that has to match it
        // against the known units.
        d.Units->setEditText(QString::fromUtf8(c.typed));
        d.ApplyTo(world);
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(world.UnitKind, c.kind);
        // For a known unit the name column is not checked; only kind 9 depends on UnitName.
        if (c.kind == 9) {
            EXPECT_EQ(world.UnitName, c.name);
        }
        TUserCoordsDlg again;
        again.LoadFrom(world);
        EXPECT_EQ(again.Units->currentText().toUtf8().toStdString(), c.shownAgain);
    }
}

// The world starts with a unit of its own, paces, so the test also shows that Cancel leaves kind
// and name together as they were.
TEST(UserCoordsDlg, CancelChangesNothing) {
    Tworld world;
    world.UnitKind = 9;
    world.UnitName = "paces";
    Answer<TUserCoordsDlg> a([](TUserCoordsDlg& d) {
        EXPECT_EQ(d.Units->currentText().toStdString(), "paces");
        Enter(d, {1, 2, 3, 4, false});
        d.Units->setEditText("feet");
        d.CancelBtn->click();
    });
    EXPECT_FALSE(TUserCoordsDlg::Execute(world));
    // The untouched defaults. Had 1 to 2 and 3 to 4 been taken, both scales and the Y offset would
    // differ.
    EXPECT_EQ(world.ScaleX, 1.0);
    EXPECT_EQ(world.ScaleY, -1.0);
    EXPECT_EQ(world.OffsetY, WorldMax);
    EXPECT_EQ(world.UnitKind, 9);
    EXPECT_EQ(world.UnitName, "paces");
}

// Down means towards minus infinity, not towards zero: 13 gives 0, but -1 gives -14. The smallest
// int32 is the exception. The multiple below it, -2147483660, does not fit in 32 bits, so the
// result is the nearest one that does, -2147483646.
TEST(Gridding, SizesRoundDownToMultiplesOf14) {
    const std::pair<int32_t, int32_t> cases[] = {
        {100, 98}, {98, 98}, {14, 14}, {13, 0}, {0, 0}, {-1, -14}, {-14, -14},
        {WorldMax / 10, 24999996},
        {std::numeric_limits<int32_t>::max(), 2147483646},
        {std::numeric_limits<int32_t>::min(), -2147483646},
    };
    for (auto [in, out] : cases) EXPECT_EQ(RoundGridSize(in), out) << in;
}

// The field shows size times ScaleX, and ApplyTo divides again: 1000 * 0.01 shows 10, and 10 /
// 0.01 stores 1000. Only hex grids are rounded, and already when shown: 100 appears as 98.
TEST(Gridding, ShowsAndTakesTheSizeAsAUserLength) {
    struct Case {
        double scaleX, offsetX;
        int32_t size;
        uint8_t type;
        double shown;
        int32_t stored; // after taking the shown value back
    } cases[] = {
        {1, 0, 100, 0, 100, 100},          // square: as typed
        {1, 0, 100, 1, 98, 98},            // hex: rounded to a multiple of 14
        {0.01, 0, 1000, 0, 10, 1000},      // 10 ft stays 10 ft, not 9.94
        {0.000004, 0, 100, 0, 0.0004, 100},
        {1, 10, 100, 0, 100, 100},         // a length: the offset does not apply
    };
    for (const auto& c : cases) {
        Tworld world;
        world.ScaleX = c.scaleX;
        world.OffsetX = c.offsetX;
        world.GridSize = c.size;
        world.GridType = c.type;
        TGriddingDlg d;
        d.LoadFrom(world);
        EXPECT_NEAR(static_cast<double>(d.Gridsize->Value()), c.shown, 1e-12) << c.size;
        EXPECT_EQ(d.HexBtn->isChecked(), c.type == 1);
        // Nothing is typed in between, so this checks that merely opening the dialog and accepting
        // it does not shift the size, apart from the hex rounding.
        d.ApplyTo(world);
        EXPECT_EQ(world.GridSize, c.stored) << c.size;
    }
}

TEST(Gridding, TheGridColourIsPickedFromTheSixteenColours) {
    // GridColour is a global and not part of the world, so it is saved here and put back at the
    // end, or later tests in the same process would see the change. The checks in between are
    // EXPECTs, which carry on after a failure, so the restoring line is still reached.
    const TColorRef32 was = GridColour;
    Tworld world;
    GridColour = 0x808080;
    TGriddingDlg d;
    d.LoadFrom(world);
    EXPECT_EQ(TColourGrid::ColorOf(d.GridColourGrid->ForegroundIndex()), 0x808080);
    d.GridColourGrid->SetForegroundIndex(1);
    d.ApplyTo(world);
    EXPECT_EQ(GridColour, TColourGrid::ColorOf(1));
    GridColour = was;
}

TEST(Gridding, OkCopiesTheSettingsBackAndCancelKeepsThem) {
    Tworld world;
    world.GridSize = 1000;
    {
        Answer<TGriddingDlg> a([](TGriddingDlg& d) {
            EXPECT_FALSE(d.Gridcheckbox->isChecked());
            EXPECT_TRUE(d.SquareBtn->isChecked());
            // The field shows two decimals, unlike the whole numbers of the coordinates dialog.
            EXPECT_EQ(d.Gridsize->text().toStdString(), "1000.00");
            d.Gridcheckbox->setChecked(true);
            d.HexBtn->setChecked(true);
            // Since hex is chosen as well, the typed 100 is stored as 7 * 14 = 98.
            Type(d.Gridsize, "100");
            d.OKBtn->click();
        });
        EXPECT_TRUE(TGriddingDlg::Execute(world));
    }
    EXPECT_TRUE(world.GridOn);
    EXPECT_EQ(world.GridType, 1);
    EXPECT_EQ(world.GridSize, 98);
    {
        // Every setting is changed before Cancel, so one that was written straight to the world
        // would show up in the checks below.
        Answer<TGriddingDlg> a([](TGriddingDlg& d) {
            EXPECT_TRUE(d.HexBtn->isChecked());
            d.Gridcheckbox->setChecked(false);
            d.SquareBtn->setChecked(true);
            Type(d.Gridsize, "5000");
            d.CancelBtn->click();
        });
        EXPECT_FALSE(TGriddingDlg::Execute(world));
    }
    EXPECT_TRUE(world.GridOn);
    EXPECT_EQ(world.GridType, 1);
    EXPECT_EQ(world.GridSize, 98);
}

TEST(PrintMapDlg, OffersTheViewTheScaleAndEveryPrinterOrAPdfFile) {
    TPrintMapDlg d({"Hall printer", "Attic"}, "ft");
    // Two printers and the PDF entry, which comes after the printers and so has index 2 here.
    ASSERT_EQ(d.PrinterBox->count(), 3);
    EXPECT_EQ(d.PrinterBox->itemText(2).toStdString(), TPrintMapDlg::PdfFileEntry);
    EXPECT_EQ(d.UserPerInch->suffix().toStdString(), " ft");
    TMapPrint p;
    d.LoadFrom(p);
    EXPECT_EQ(d.PrinterBox->currentIndex(), 0) << "at first the first printer";
    p.Printer = "Attic";
    d.LoadFrom(p);
    EXPECT_TRUE(d.GMViewBtn->isChecked());
    EXPECT_TRUE(d.FitBtn->isChecked());
    // The scale field can be used only while printing at scale is chosen, not while the map is
    // fitted to the page.
    EXPECT_FALSE(d.UserPerInch->isEnabled());
    EXPECT_EQ(d.PrinterBox->currentText().toStdString(), "Attic");
    d.HandoutBtn->setChecked(true);
    d.ScaleBtn->setChecked(true);
    EXPECT_TRUE(d.UserPerInch->isEnabled());
    d.UserPerInch->setValue(10);
    d.PrinterBox->setCurrentIndex(2);
    d.ApplyTo(p);
    EXPECT_TRUE(p.Handout);
    EXPECT_TRUE(p.AtScale);
    EXPECT_EQ(p.UserPerInch, 10);
    EXPECT_TRUE(p.ToPdfFile);
    // The PDF choice is kept in its own flag, which decides the entry when the settings are loaded
    // again.
    d.LoadFrom(p);
    EXPECT_EQ(d.PrinterBox->currentIndex(), 2) << "the PDF file again";
    // A printer gone since: the first listed.
    p.ToPdfFile = false;
    // This name is not in the list given to the constructor, so loading falls back to index 0
    // instead of leaving the box without a choice.
    p.Printer = "Cellar";
    d.LoadFrom(p);
    EXPECT_EQ(d.PrinterBox->currentIndex(), 0);
}

TEST(FractalDlg, ShowsAndTakesTheThreeValues) {
    TFractalSettings s; // 10, 1, 4
    // The span has no field in the dialog. An unusual value shows that OK writes the three edited
    // settings and leaves this one alone.
    s.FractalSpan = 7;
    Answer<TFractalDlg> a([](TFractalDlg& d) {
        EXPECT_EQ(d.Increment->text().toStdString(), "10");
        EXPECT_EQ(d.Samplerate->value(), 1);
        EXPECT_EQ(d.Scale->text().toStdString(), "4");
        Type(d.Increment, "250");
        d.Samplerate->setValue(3);
        Type(d.Scale, "12");
        d.OKBtn->click();
    });
    ASSERT_TRUE(TFractalDlg::Execute(s));
    EXPECT_EQ(s.FractalPoints, 250);
    EXPECT_EQ(s.FractalSampleRate, 3);
    EXPECT_EQ(s.FractalScale, 12);
    EXPECT_EQ(s.FractalSpan, 7);
}

TEST(FractalDlg, FieldsHaveTheirLimits) {
    TFractalDlg d;
    EXPECT_EQ(d.windowTitle().toStdString(), "Interpolation parameters");
    // The limit counts characters and holds for typing only; SetValue can still put a larger
    // number into the field.
    EXPECT_EQ(d.Increment->maxLength(), 3);
    EXPECT_EQ(d.Scale->maxLength(), 2);
    EXPECT_EQ(d.Samplerate->minimum(), 1);
    EXPECT_EQ(d.Samplerate->maximum(), 10);
    EXPECT_EQ(d.Increment->EntryRequired(), TNumberEditType::integervalue);
    EXPECT_EQ(d.Samplerate->toolTip().toStdString(),
              "Enter value between 1 and 10; amount of detail to extract from the seed");
}

TEST(FractalDlg, RangeErrorKeepsTheDialogOpen) {
    test::ScriptedDialogs ui;
    TFractalDlg d;
    d.LoadFrom(TFractalSettings{});
    // The dialog is shown without a modal loop, so the test can click OK repeatedly and tell from
    // isVisible whether it closed.
    d.show();
    // Five digits could not be typed into this field, so the value is set directly to reach the
    // range check.
    d.Increment->SetValue(40000);
    EXPECT_THROW(d.OKBtnClick(), ERangeError);

    d.OKBtn->click(); // through the button the error is shown and the dialog stays
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Range check error");
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);

    // The first field is made valid again, so the second message can only come from Scale.
    d.Increment->SetValue(20);
    d.Scale->SetValue(-40000);
    d.OKBtn->click();
    EXPECT_EQ(ui.Messages.size(), 2u);
    EXPECT_TRUE(d.isVisible());

    // Rounding to the nearest number would give -6; the expected -5 shows that the fraction is
    // dropped.
    d.Scale->SetValue(-5.7); // cut toward zero
    d.OKBtn->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    TFractalSettings s;
    d.ApplyTo(s);
    EXPECT_EQ(s.FractalScale, -5);
    EXPECT_EQ(s.FractalPoints, 20);
}

// The refusal is checked for zero, for a zero written with a minus sign and for a negative total.
// One dialog serves all three, so a refused click must also leave it usable for the next.
TEST(FractalDlg, ATotalBelowOneIsRefusedAndTheDialogStaysOpen) {
    test::ScriptedDialogs ui;
    TFractalDlg d;
    d.LoadFrom(TFractalSettings{});
    d.show();
    for (const char* total : {"0", "-0", "-7"}) {
        Type(d.Increment, total);
        d.OKBtn->click();
        EXPECT_TRUE(d.isVisible()) << total;
        EXPECT_NE(d.result(), QDialog::Accepted) << total;
    }
    // Exactly one message for each refused total, all with the same text.
    EXPECT_EQ(ui.Texts(), std::vector<std::string>(3, FractalTotalTooSmallText));
    // One is the smallest total that is accepted.
    Type(d.Increment, "1");
    d.OKBtn->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST(FractalDlg, CancelKeepsTheSettings) {
    TFractalSettings s;
    Answer<TFractalDlg> a([](TFractalDlg& d) {
        Type(d.Increment, "99");
        d.CancelBtn->click();
    });
    EXPECT_FALSE(TFractalDlg::Execute(s));
    EXPECT_EQ(s.FractalPoints, 10);
}

// Reads the list from top to bottom, so comparisons check the order as well as the names. The text
// comes back as UTF-8, which matches the stored names here because they are plain ASCII.
std::vector<std::string> Entries(const TLayerSelect& d) {
    std::vector<std::string> out;
    for (int i = 0; i < d.LayerList->count(); ++i) out.push_back(d.LayerList->item(i)->text().toStdString());
    return out;
}

TEST(LayerSelect, FillsMapAndBackdropLayersInOrderThenOtherLayers) {
    Tworld world;
    world.MapLayers.Add("first.lym", std::make_unique<TMapLayer>());
    world.MapLayers.Add("under.lyb", std::make_unique<TBackdropLayer>());
    world.MapLayers.Add("second.lym", std::make_unique<TMapLayer>());
    world.OtherLayers.Add("castle.gif", std::make_unique<TImageLayer>());
    world.OtherLayers.Add("notes.lyn", std::make_unique<TNoteLayer>());

    TLayerSelect remove("REMOVE LAYER", "Select layer to remove");
    // The kinds only filter; their order does not matter. The backdrop stays between the two maps
    // as in MapLayers although it is asked for last, and castle.gif is left out because lkImage is
    // missing.
    remove.FillFromWorld(world, {lkMap, lkNote, lkBackdrop});
    EXPECT_EQ(Entries(remove), (std::vector<std::string>{"first.lym", "under.lyb", "second.lym", "notes.lyn"}));
    EXPECT_EQ(remove.SelectedIndex(), 0);
    EXPECT_EQ(remove.SelectedName(), "first.lym");
    EXPECT_EQ(remove.windowTitle().toStdString(), "REMOVE LAYER");

    TLayerSelect maps("Choose LAYER", "Select layer to save");
    maps.FillFromWorld(world, {lkMap});
    EXPECT_EQ(Entries(maps), (std::vector<std::string>{"first.lym", "second.lym"}));

    TLayerSelect images("CREATE LINK", "Select object to link to");
    images.FillFromWorld(Tworld{}, {lkImage});
    EXPECT_EQ(images.LayerList->count(), 0);
    // With no entries there is nothing to preselect, so the index is -1 and not 0.
    EXPECT_EQ(images.SelectedIndex(), -1);
}

TEST(LayerSelect, OkIsRefusedWithoutAChosenEntry) {
    // Both ways of having no choice: an empty list, and a list with entries of which none is
    // selected.
    for (int entries : {0, 2}) {
        TLayerSelect d("CHOOSE LINK", "Select the link to activate");
        for (int i = 0; i < entries; ++i) d.AddEntry("link " + std::to_string(i));
        // Takes away the selection, so that OK has nothing to accept even when entries are listed.
        d.SetCurrent(-1);
        d.show();
        d.OkButton->click();
        EXPECT_TRUE(d.isVisible()) << entries;
        EXPECT_NE(d.result(), QDialog::Accepted);
        if (entries) {
            d.SetCurrent(1);
            d.OkButton->click();
            EXPECT_FALSE(d.isVisible());
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(d.SelectedName(), "link 1");
        }
    }
}

TEST(LayerSelect, DoubleClickActsAsOk) {
    TLayerSelect d("Table of Contents", "Select note to view");
    for (const char* t : {"Harbour", "Tavern", "Keep"}) d.AddEntry(t);
    // With no selection beforehand, the name checked at the end can only come from the double
    // click.
    d.SetCurrent(-1);
    d.show();
    // Lets the list be laid out first, since the click position below is taken from the third
    // entry's rectangle.
    QApplication::processEvents();
    // Item views receive their mouse events on the viewport, not on the list widget itself.
    QWidget* vp = d.LayerList->viewport();
    const QPoint at = d.LayerList->visualItemRect(d.LayerList->item(2)).center();
    const QPointF local(at), global(vp->mapToGlobal(at));
    // The buttons argument is the state after the event, so a press passes the left button and a
    // release passes none.
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    // Qt delivers a double click as press, release, double click, release. The last release
    // arrives after the dialog has closed, which works because the dialog is still alive on the
    // stack.
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.SelectedName(), "Keep");
}

TEST(LayerSelect, SelectedNameIsTheWholeNameInTheFilesCodePage) {
    TLayerSelect d("Choose LAYER", "Select layer to pack");
    // A long name checks that the choice is returned uncut, however much of it the list has room
    // to show.
    d.AddEntry(std::string(100, 'x'));
    // E9 is a single byte in the file's code page. The name must come back with that same byte and
    // not as the two bytes of UTF-8, or it would no longer equal the layer's name.
    d.AddEntry("Caf\xE9.lym");
    d.SetCurrent(0);
    EXPECT_EQ(d.SelectedName(), std::string(100, 'x'));
    d.SetCurrent(1);
    EXPECT_EQ(d.SelectedName(), "Caf\xE9.lym");
}

TEST(LayerSelect, ExecuteReturnsTheChoiceOrNothing) {
    Tworld world;
    world.MapLayers.Add("a.lym", std::make_unique<TMapLayer>());
    world.MapLayers.Add("b.lym", std::make_unique<TMapLayer>());
    {
        Answer<TLayerSelect> a([](TLayerSelect& d) {
            EXPECT_EQ(d.Prompt->text().toStdString(), "Select layer to save");
            d.SetCurrent(1);
            d.OkButton->click();
        });
        EXPECT_EQ(TLayerSelect::Execute("Choose LAYER", "Select layer to save", world, {lkMap}),
                  std::optional<std::string>("b.lym"));
    }
    {
        // One Answer serves both calls below, because the runner stays installed until the block
        // ends.
        Answer<TLayerSelect> a([](TLayerSelect& d) { d.CancelButton->click(); });
        EXPECT_EQ(TLayerSelect::Execute("Choose LAYER", "Select layer to save", world, {lkMap}), std::nullopt);
        // A cancelled index is -1, since 0 is a valid choice, as the next block shows.
        EXPECT_EQ(TLayerSelect::ExecuteIndex("DELETE LINK", "Select the link to delete", {"x", "y"}), -1);
    }
    {
        Answer<TLayerSelect> a([](TLayerSelect& d) {
            EXPECT_EQ(d.SelectedIndex(), 0); // the first entry is preselected
            d.OkButton->click();
        });
        EXPECT_EQ(TLayerSelect::ExecuteIndex("DELETE LINK", "Select the link to delete", {"x", "y"}), 0);
    }
}

} // namespace
} // namespace tsy
