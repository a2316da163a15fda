import QtQuick

PagePlaceholder {
    page: "overview"
}
