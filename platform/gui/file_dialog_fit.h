#pragma once
// Qt's own file dialog at a size that shows its columns whole: at Qt's
// default size the size, type and date columns are cut to a few letters
// ("Ver…nis"). Qt headers: only inside platform/gui and platform/report.
//
// Thread safety: UI thread only.

class QFileDialog;
class QWidget;

namespace plat::gui {

// Sizes `dialog` for the screen of `near` (the primary screen without it)
// and widens its columns so that their texts read whole.
void FitFileDialog(QFileDialog& dialog, const QWidget* near);

}  // namespace plat::gui
