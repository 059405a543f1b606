// Lookups into a loaded document for the tests.
.pragma library

function kids(o) {
    // A dialog made on first use hangs off the holder that made it.
    if (o.make !== undefined && o.dialog !== undefined)
        return o.dialog ? [o.dialog] : []
    if (o.data !== undefined)
        return o.data
    if (o.children !== undefined)
        return o.children
    return []
}

// First object below root (depth first) whose objectName is name.
function object(root, name) {
    var list = kids(root)
    for (var i = 0; i < list.length; ++i) {
        var o = list[i]
        if (!o)
            continue
        if (o.objectName === name)
            return o
        var found = object(o, name)
        if (found)
            return found
    }
    return null
}

// First item below root whose text property equals text (buttons, labels).
function byText(root, text) {
    var list = kids(root)
    for (var i = 0; i < list.length; ++i) {
        var o = list[i]
        if (!o)
            continue
        if (o.text === text)
            return o
        var found = byText(o, text)
        if (found)
            return found
    }
    return null
}

// Whether the dialog of this objectName shows; false also while it has not
// been made (dialogs are made the first time they show).
function shown(root, name) {
    var d = object(root, name)
    return d !== null && d.visible
}

// Closes the dialog of this objectName if it was made.
function close(root, name) {
    var d = object(root, name)
    if (d)
        d.close()
}
