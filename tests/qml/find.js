// Lookups into a loaded document for the tests.
.pragma library

function kids(o) {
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
