#pragma once
// The editor project's names as a sound budget uses them: an event by its name, a
// bank or resource by its name. The editor lists its resources and events by name;
// it names a loaded bank only when asked for an id, so a budget names a bank by its id.

#include "editor/EditorLink.h"
#include "guard/Budget.h"

// Reads the events' names once, now; the lookup keeps them (and the group tree's
// resources) and calls the editor no more. With the link closed, it knows no name.
BudgetNameLookup EditorBudgetNames(CEditorLink& link, const EditorGroupTree& groups);
