#pragma once
// The editor project's names as a sound budget uses them: an event by its name, a
// bank or resource by the name of its loaded object (a resource's, sound data's).

#include "editor/EditorLink.h"
#include "guard/Budget.h"

// Reads the events' names once, now; a loaded object's name is asked of the editor
// as the budget names it, and an editor that cannot tell finds a resource by its name
// in the group tree. With the link closed, it knows no name. The lookup holds the
// link: it is used while the link is.
BudgetNameLookup EditorBudgetNames(CEditorLink& link, const EditorGroupTree& groups);
