/*
 * Gives the string-table id that explains why the editor's project cannot be read or written, or 0
 * when it can.
 */
#include "mixer/MixerHost.h"

#include "base/StringTable.h"
#include "editor/EditorLink.h"

int EditorRefusal(IMixerHost& host, bool writing) {
    CEditorLink* link = host.EditorLink();
    if (!link || !link->IsOpen()) return IDS_EDITOR_NO_DOCUMENT;
    if (writing ? !host.EditorWriteAccess() : !host.EditorReadAccess())
        return writing ? IDS_EDITOR_NO_WRITE_ACCESS : IDS_EDITOR_NO_READ_ACCESS;
    return 0;
}
