import QtQuick

SheetWindow {
    title: "Clean"
}
