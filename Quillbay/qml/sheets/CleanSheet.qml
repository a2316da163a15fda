import QtQuick
import QtQuick.Window
import Quillbay 1.0

// The clean sheet: confirms the pending clean, shows it running and reports what came
// back. Its face follows the model's clean phase; it starts the clean and closes itself,
// nothing else. While a clean runs it cannot be closed.
SheetWindow {
    id: sheetWindow
    title: "Tidy"
    closable: !cleanView.running
    height: Math.max(240, faces.height)

    readonly property CleanSheetViewModel view: cleanView

    CleanSheetViewModel { id: cleanView }

    Atmosphere {
        anchors.fill: parent
        intensity: 0.8
        dawn: 0
    }

    Item {
        id: faces
        width: parent.width
        height: confirm.active ? confirm.height : cleaning.active ? cleaning.height : result.height

        Loader {
            id: confirm
            objectName: "confirmFace"
            active: cleanView.face === CleanSheetViewModel.Confirmation
            sourceComponent: ConfirmFace {
                sheet: cleanView
                onCancelled: sheetWindow.close()
                onConfirmed: cleanView.clean()
            }
        }
        Loader {
            id: cleaning
            objectName: "cleaningFace"
            active: cleanView.face === CleanSheetViewModel.Cleaning
            sourceComponent: CleaningFace { sheet: cleanView }
        }
        Loader {
            id: result
            objectName: "resultFace"
            active: cleanView.face === CleanSheetViewModel.Result
            sourceComponent: ResultFace {
                sheet: cleanView
                onDone: sheetWindow.close()
            }
        }
    }

    // Return confirms or closes; Escape cancels. Nothing while the clean runs.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheetWindow.visible && !cleanView.running
        onActivated: cleanView.face === CleanSheetViewModel.Confirmation ? cleanView.clean() : sheetWindow.close()
    }
    Shortcut {
        sequence: "Escape"
        enabled: sheetWindow.visible && !cleanView.running
        onActivated: sheetWindow.close()
    }
}
