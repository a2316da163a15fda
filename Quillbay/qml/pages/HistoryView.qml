import QtQuick

PagePlaceholder {
    page: "history"
}
