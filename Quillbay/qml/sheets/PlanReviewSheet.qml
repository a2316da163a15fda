import QtQuick

SheetWindow {
    title: "Plan review"
}
