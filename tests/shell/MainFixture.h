#pragma once
// A main window on the offscreen platform with scripted dialogs, in a fresh folder.
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "mapstore/MapDatabase.h"
#include "mapstore/MapObj.h"
#include "mapwindow/Map.h"
#include "shell/Layerdlg.h"
#include "shell/Main.h"
#include "shell/MainState.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace tsy::test {

// Palettes that remember what the main window asked of them.
class FakePalettes final : public TPalettes {
  public:
    bool ToolsVisible() const override { return tools; }
    void ShowTools() override { tools = true; }
    void HideTools() override { tools = false; }
    void ShowStyles() override { styles = true; }
    void HideStyles() override { styles = false; }
    int CurrentTool() const override { return tool; }
    void EnableDrawingTools(bool e) override { drawing = e; }
    bool tools = false, styles = false, drawing = false;
    int tool = 0;
};

// A map layer file holding one symbol at (x, y).
inline void MakeMapLayer(const std::string& path, int32_t x = 1000, int32_t y = 1000) {
    TMapDatabase db(path);
    TMapSymbol s;
    s.Entry.Anchor = {x, y};
    s.Entry.Bounds = {x - 5, y - 5, x + 5, y + 5};
    db.AddObject(s);
    db.Close();
}

inline int32_t ObjectCount(const std::string& path) {
    TMapDatabase db(path, TMapDatabase::OpenMode::ReadOnly);
    return db.Count();
}

class MainFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        shell::Reset();
        ResetLayerSearchPath();
        form = std::make_unique<TMainForm>();
        auto p = std::make_unique<FakePalettes>();
        palettes = p.get();
        form->SetPalettes(std::move(p));
        form->show();
    }
    void TearDown() override {
        SetModalRunner(nullptr);
        form.reset();
        shell::Reset();
    }

    std::string File(const std::string& name) const { return dir.File(name); }
    Tworld& World() { return form->World(); }
    std::vector<TMapper*> Maps() const { return form->MapWindows(); }
    // Makes the file and adds it as Add Layer does after its dialog.
    void AddMapLayer(const std::string& name) {
        MakeMapLayer(File(name));
        form->AddLayerFile(File(name));
    }
    // Answers the next layer chooser with the entry named choice ("" cancels) and keeps
    // what it listed.
    void AnswerChooser(const std::string& choice) {
        SetModalRunner([this, choice](QDialog& dlg) {
            auto* sel = dynamic_cast<TLayerSelect*>(&dlg);
            if (!sel) return int(QDialog::Rejected);
            chooserTitle = dlg.windowTitle().toStdString();
            chooserEntries.clear();
            for (int i = 0; i < sel->LayerList->count(); ++i)
                chooserEntries.push_back(sel->LayerList->item(i)->text().toStdString());
            chooserCurrent = sel->SelectedIndex();
            for (int i = 0; i < sel->LayerList->count(); ++i)
                if (!choice.empty() && chooserEntries[i] == choice) {
                    sel->SetCurrent(i);
                    return int(QDialog::Accepted);
                }
            return int(QDialog::Rejected);
        });
    }

    TempDir dir;
    ScriptedDialogs ui;
    std::unique_ptr<TMainForm> form;
    FakePalettes* palettes = nullptr;
    std::string chooserTitle;
    std::vector<std::string> chooserEntries;
    int chooserCurrent = -2;
};

} // namespace tsy::test
