import QtQuick

PagePlaceholder {
    page: "growth"
}
