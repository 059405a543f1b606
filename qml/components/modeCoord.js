// Layout operations on the channel windows of the preview.
