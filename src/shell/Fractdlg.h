#pragma once
// The fractal interpolation parameters: how many points to insert, the seed's sampling rate
// and the amplitude damping.
#include <QDialog>

#include "lineops/Fractal.h"

class QPushButton;
class QSpinBox;

namespace tsy {

class TNumberEdit;

constexpr const char* FractalTotalTooSmallText = "The total number of points to insert must be at least 1.";

class TFractalDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TFractalDlg(QWidget* parent = nullptr);

    // The fields from the settings' FractalPoints, FractalSampleRate and FractalScale.
    void LoadFrom(const TFractalSettings& s);
    // The fields into the settings. Throws ERangeError ("Range check error") when the
    // increment or the scale is outside the 16-bit range; nothing is changed then.
    void ApplyTo(TFractalSettings& s) const;
    // Checks the fields as ApplyTo does, refuses a total below 1, and closes with the OK
    // result; on an error it propagates (the command guard shows it) and the dialog stays open.
    void OKBtnClick();

    // Shows the dialog on the settings and takes the values back after OK; true after OK.
    static bool Execute(TFractalSettings& s, QWidget* parent = nullptr);

    TNumberEdit* Increment;
    QSpinBox* Samplerate;
    TNumberEdit* Scale;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;
};

} // namespace tsy
