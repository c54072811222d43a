#include "details/DetailEditors.h"

#include "details/ChangeEditors.h"
#include "details/DetailRecordEditors.h"
#include "details/ReceiptEditors.h"

namespace {
// By CurDetailTab 1 … 6; tab 5 (pictures) is handled by the tab itself.
const DetailEditorEntry kEditors[] = {
    nullptr,  // 0: no tab chosen
    &ShowReceiptEditor,  // 1 receipts and payments
    &ShowExecutionEditor,  // 2 execution
    &ShowReminderEditor,  // 3 reminders
    &ShowChangeEditor,  // 4 changes
    nullptr,  // 5 pictures
    &ShowAttachmentEditor,  // 6 attachments
};
}

DetailEditorEntry detailEditor(int tab)
{
    if (tab < 0 || tab >= int(std::size(kEditors))) return nullptr;
    return kEditors[tab];
}
