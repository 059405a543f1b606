import QtQuick 2.4
import QtQuick.Controls 1.4

TableView {
    selectionMode: SelectionMode.NoSelection
}
