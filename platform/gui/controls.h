#pragma once
// The control kinds in one include: static (text, group box, picture, filled
// rectangle), push button, check box (two and three states), radio button,
// combo box, list box, single-line edit, multi-line edit and tab page.

#include "platform/gui/buttons.h"
#include "platform/gui/data_ref.h"
#include "platform/gui/edits.h"
#include "platform/gui/lists.h"
#include "platform/gui/static_control.h"
#include "platform/gui/tab_page.h"
