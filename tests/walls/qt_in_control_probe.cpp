// Compiled as the control's code is: its own headers are found, a Qt header is not.
#include "dialogctl/user_control.h"
#include <QObject>
