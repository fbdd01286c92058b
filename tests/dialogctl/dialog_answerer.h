/* A test helper for hosts without a toolkit of their own: loaded into the host's process before its first
 * dialog, it answers every modal dialog the process shows, as a person would, through the dialog's own
 * widgets. Steps, one a line, taken in order by each new modal dialog:
 *   cancel           closes it as its Cancel does
 *   choose <path>    types <path> into its file name box and presses its default button
 * With no step left a dialog is cancelled, so that a fault fails a check instead of waiting forever.
 * With DIALOG_ANSWERER_TITLES naming a file, each answered dialog's title is added to it, one a line. */
#ifndef PENDLOW_DIALOG_ANSWERER_H
#define PENDLOW_DIALOG_ANSWERER_H

typedef void (*DialogAnswererScriptFunction)(const char* steps);
typedef int (*DialogAnswererCountFunction)(void);

/* Exported by the helper: dialogAnswererScript(steps) appends steps; dialogAnswererAnswered() counts the
 * dialogs answered so far. */

#endif
