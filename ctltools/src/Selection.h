#pragma once
// The current controller selection that every page reads when it starts an
// operation, and the main dialog's services to the pages. Written and read
// in the GUI thread only: a job that runs in a worker thread takes a copy
// when it starts (ControllerAccess.h).

#include <QString>

class VPToolsDlg;

QString currentControllerIp();
void setCurrentControllerIp(const QString& text);
int currentControllerPort();
void setCurrentControllerPort(int port);
QString currentControllerModel();
void setCurrentControllerModel(const QString& text);

// The zero-terminated model text a controller reported equals the model
// selected in the main dialog, character for character.
bool isSelectedModel(const char* model);

// The main dialog's lock label, its whole-dialog enabling; nothing happens
// before the dialog exists.
void showLockState(bool locked);
void disableMainDialog();
void enableMainDialog();

// "PLATFORMINFO/Industry_Name" of PLC_Config.ini in the program folder
// ("VP" when empty or missing; the file is created empty when missing).
QString readIndustryName();
// The program folder: VP_PROGRAM_DIR when set, else the executable's.
QString toolProgramDir();

namespace vptools {
// The main dialog registers itself (null when it goes).
void setMainDialog(VPToolsDlg* dialog);
VPToolsDlg* mainDialog();
} // namespace vptools
