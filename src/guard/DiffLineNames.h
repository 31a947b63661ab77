#pragma once
// What a line of two compared sessions names: the id of a record it counts (an
// event, a resource, a loaded or failing object), and that id's name in the editor
// project, so that every reader of a comparison names its lines alike.

#include <string>

#include "base/ProjectDocument.h"
#include "guard/CaptureDiff.h"

// Whether the line's id is one that records carry (an event, a resource or an
// object); a level's, the mixer's and the length's are not.
bool DiffLineHasRecordId(const SDiffLine& line);

// A level's own name, else the id's name from the editor project; empty without
// names or when the project has none for it.
std::string DiffLineName(const SDiffLine& line, INameResolver* names);
