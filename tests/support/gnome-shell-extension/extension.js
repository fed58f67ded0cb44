/* exported init */
// Installed only into the home folder of a headless session that a test
// starts (tests/support/with-gnome.sh): the scripts read where windows are
// and take the Shell out of its overview through org.gnome.Shell.Eval, which
// the Shell answers only in its unsafe mode.
class Extension {
    enable() {
        global.context.unsafe_mode = true;
    }

    disable() {
        global.context.unsafe_mode = false;
    }
}

function init() {
    return new Extension();
}
