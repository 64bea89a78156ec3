#pragma once
// The pictures of the main window's speed buttons, drawn in code so that they stay sharp at
// any device pixel ratio.
#include <QIcon>
#include <QToolButton>

namespace tsy {

enum class TSpeedPicture {
    NewWorld,
    OpenWorld,
    AddLayer,
    SaveWorldAs,
    Print,
    PrintSetup,
    Exit,
    DownLevel,
    UpLevel,
    LayerControl,
    Undo,
    Redo,
    FindInNotes,
    PlayerDisplay,
    About,
};

QIcon SpeedPicture(TSpeedPicture which);
// The program's own icon: a globe on a sheet of map.
QIcon ProgramIcon();

// A 25 x 25 speed button: the picture, a short hint (the text before "|" of hint) and an
// empty long hint. Never disabled.
QToolButton* MakeSpeedButton(QWidget* parent, const QString& name, TSpeedPicture picture,
                             const QString& hint);

} // namespace tsy
