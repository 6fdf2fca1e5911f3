#pragma once
// The manager's zone-item editors, registered by kind for the Schedule dialog's Edit.
#include "ZoneItemEditor.h"

ZoneItemEditorFactory ZoneItemEditors();
