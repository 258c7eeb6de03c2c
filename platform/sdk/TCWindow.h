/* Host windows and widgets for the kit: panels, modal and floating dialogs, the widgets inside them,
   and the events a user's actions raise on them. Our own suite. Everything runs on the main thread; a
   call from another thread gives kSPBadParameterError, is recorded and changes nothing.
   Geometry is in points, origin at the top left of the window, y growing downwards. Texts are UTF-8.
   Handles stay unique for the life of the process; a handle the host no longer knows (a destroyed
   window or widget) gives kSPBadParameterError and changes nothing. */
#ifndef TYPECOVE_SDK_TCWINDOW_H
#define TYPECOVE_SDK_TCWINDOW_H

#include "SPBasic.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kTCWindowSuite "TC Window Suite"
#define kTCWindowSuiteVersion 1

typedef struct _TCWindow* TCWindowRef;
typedef struct _TCWidget* TCWidgetRef;

typedef struct TCRect {
  double x;
  double y;
  double width;
  double height;
} TCRect;

/* Window kinds of CreateWindow. */
#define kTCPanelWindow 1
#define kTCModalDialogWindow 2
#define kTCFloatingDialogWindow 3

/* Option bits of CreateWindow (panels). */
#define kTCResizableHorizontally 1
#define kTCResizableVertically 2

/* Widget kinds of CreateWidget. */
#define kTCTextButtonWidget 1
#define kTCImageButtonWidget 2
#define kTCTextLabelWidget 3
#define kTCImageLabelWidget 4
#define kTCCheckboxWidget 5
#define kTCTextFieldWidget 6
#define kTCTextViewWidget 7
#define kTCWebViewWidget 8

/* Image sets: ten PNG resource numbers (0 = none), five scales of the light variant, then of the dark. */
#define kTCImageCount 10

/* Events, delivered to the proc of SetEventProc. */
#define kTCClickEvent 1            /* widget: a click (mouse released); a check box has its new state */
#define kTCSecondClickEvent 2      /* widget: the second press of a double click (after the first click) */
#define kTCValueChangedEvent 3     /* widget: a field lost the focus, or Enter outside a modal dialog */
#define kTCValueChangingEvent 4    /* widget: the user changed an editable text (typing, deleting, pasting) */
#define kTCFlyoutChosenEvent 5     /* window: the user chose the flyout entry at index */
#define kTCWindowResizedEvent 6    /* window: its size changed (by the user or by SetWindowSize) */
#define kTCDefaultButtonEvent 7    /* window: the dialog's default button of SetDialogButtons was pressed */
#define kTCCancelButtonEvent 8     /* window: the dialog's cancel button of SetDialogButtons was pressed */

/* widget is NULL for window events; index is the flyout entry for kTCFlyoutChosenEvent, else 0. The
   proc runs on the main thread, inside the host's handling of the user's action or inside the suite
   call that raised the event (a resize, a change of focus), and must not throw. */
typedef void (*TCWindowEventProc)(int32_t event, TCWindowRef window, TCWidgetRef widget, int32_t index,
                                  void* userData);

typedef struct TCWindowSuite {
  /* #0 The one proc that receives every event of every window and widget; a later call replaces it.
     NULL stops the events. userData is passed to it as it is. [main thread] */
  AIErr (*SetEventProc)(TCWindowEventProc proc, void* userData);

  /* #1 A new hidden window of kind (kTC...Window); width and height are the content size. title may be
     NULL (""); options: kTCResizable bits (panels); iconIDs: kTCImageCount numbers or NULL. The window
     lives until DestroyWindow or the plug-in's unload. [main thread] */
  AIErr (*CreateWindow)(int32_t kind, const char* title, double width, double height, int32_t options,
                        const uint16_t* iconIDs, TCWindowRef* window);
  /* #2 Closes the window and destroys it with its widgets; their handles die. A modal loop running for
     it ends. [main thread] */
  AIErr (*DestroyWindow)(TCWindowRef window);
  /* #3 The title, host-owned until the title changes. [main thread] */
  AIErr (*GetWindowTitle)(TCWindowRef window, const char** title);
  /* #4 Replaces the title. [main thread] */
  AIErr (*SetWindowTitle)(TCWindowRef window, const char* title);
  /* #5 The whole window, a dialog's button row included; x and y are 0. [main thread] */
  AIErr (*GetWindowFrame)(TCWindowRef window, TCRect* frame);
  /* #6 Sets the content size (a dialog's button row is added below it); a change raises
     kTCWindowResizedEvent. A negative size is refused. The minimum size bounds only the user's
     resizing. [main thread] */
  AIErr (*SetWindowSize)(TCWindowRef window, double width, double height);
  /* #7 The smallest size the user may resize the window to. [main thread] */
  AIErr (*SetWindowMinimumSize)(TCWindowRef window, double width, double height);
  /* #8 Shows or hides a panel or floating dialog (not a modal dialog: see RunModal). Hiding it takes the
     focus from a field inside, which raises kTCValueChangedEvent. [main thread] */
  AIErr (*ShowWindow)(TCWindowRef window, AIBoolean shown);
  /* #9 Shown: a panel or floating dialog on screen, a modal dialog while its loop runs. [main thread] */
  AIErr (*IsWindowShown)(TCWindowRef window, AIBoolean* shown);
  /* #10 Gives a modal dialog a button row below its content with a default and/or a cancel button
     (NULL text = no such button), replacing an earlier row. Pressing one raises kTCDefaultButtonEvent or
     kTCCancelButtonEvent; the host does not end the loop by itself. [main thread] */
  AIErr (*SetDialogButtons)(TCWindowRef dialog, const char* defaultText, const char* cancelText);
  /* #11 Shows a modal dialog and runs a nested event loop on the main thread; returns when the dialog
     has been ended (EndModal, its close box, or its destruction). kSPBadParameterError when the
     window is not a modal dialog or its loop already runs. [main thread] */
  AIErr (*RunModal)(TCWindowRef dialog);
  /* #12 Ends the dialog's loop once the event being handled returns; nothing when it does not run.
     [main thread] */
  AIErr (*EndModal)(TCWindowRef dialog);
  /* #13 Replaces the panel's flyout menu with count entries: texts (a NULL text shows "") and enabled
     flags (enabled NULL: all enabled). texts may be NULL when count is 0. [main thread] */
  AIErr (*SetFlyoutEntries)(TCWindowRef panel, int32_t count, const char* const* texts,
                            const AIBoolean* enabled);

  /* #14 A new widget of kind (kTC...Widget) belonging to no window yet. text may be NULL; imageIDs:
     kTCImageCount numbers or NULL. A new widget is enabled, visible, unchecked, of button style 30,
     left-aligned, editable. It lives until DestroyWidget or its window's end. [main thread] */
  AIErr (*CreateWidget)(int32_t kind, const TCRect* frame, const char* text, const uint16_t* imageIDs,
                        TCWidgetRef* widget);
  /* #15 Removes the widget from its window and destroys it; a dialog's own buttons are refused.
     [main thread] */
  AIErr (*DestroyWidget)(TCWidgetRef widget);
  /* #16 Places the widget in the window, after the widgets already there; its frame is in the window's
     coordinates. A widget belongs to one window: adding it again is refused. [main thread] */
  AIErr (*AddWidget)(TCWindowRef window, TCWidgetRef widget);
  /* #17 The widget's text, host-owned until the text changes. [main thread] */
  AIErr (*GetText)(TCWidgetRef widget, const char** text);
  /* #18 Replaces the text; raises no event. [main thread] */
  AIErr (*SetText)(TCWidgetRef widget, const char* text);
  /* #19 The tooltip ("" for none), host-owned until it changes. [main thread] */
  AIErr (*GetTooltip)(TCWidgetRef widget, const char** tooltip);
  /* #20 Replaces the tooltip; "" removes it. [main thread] */
  AIErr (*SetTooltip)(TCWidgetRef widget, const char* tooltip);
  /* #21 Whether the widget takes the user's actions. [main thread] */
  AIErr (*IsEnabled)(TCWidgetRef widget, AIBoolean* enabled);
  /* #22 Enables (non-zero) or disables the widget. [main thread] */
  AIErr (*SetEnabled)(TCWidgetRef widget, AIBoolean enabled);
  /* #23 Whether the widget is shown in its window. [main thread] */
  AIErr (*IsVisible)(TCWidgetRef widget, AIBoolean* visible);
  /* #24 Shows (non-zero) or hides the widget. [main thread] */
  AIErr (*SetVisible)(TCWidgetRef widget, AIBoolean visible);
  /* #25 The widget's frame, in its window's coordinates. [main thread] */
  AIErr (*GetFrame)(TCWidgetRef widget, TCRect* frame);
  /* #26 Moves and sizes the widget; raises no event. [main thread] */
  AIErr (*SetFrame)(TCWidgetRef widget, const TCRect* frame);
  /* #27 Check box state: 1 checked, 0 unchecked, -1 mixed. [main thread] */
  AIErr (*GetState)(TCWidgetRef widget, int32_t* state);
  /* #28 Sets the check box state; raises no event. [main thread] */
  AIErr (*SetState)(TCWidgetRef widget, int32_t state);
  /* #29 Button style: 10 cancel, 20 default (emphasised frame), 30 ordinary. [main thread] */
  AIErr (*GetStyle)(TCWidgetRef widget, int32_t* style);
  /* #30 Sets the button style. [main thread] */
  AIErr (*SetStyle)(TCWidgetRef widget, int32_t style);
  /* #31 Image set: imageIDs receives kTCImageCount numbers. [main thread] */
  AIErr (*GetImageIDs)(TCWidgetRef widget, uint16_t* imageIDs);
  /* #32 Replaces the image set with kTCImageCount numbers from imageIDs. [main thread] */
  AIErr (*SetImageIDs)(TCWidgetRef widget, const uint16_t* imageIDs);
  /* #33 Text alignment of a field: 10 left, 20 centre, 30 right. [main thread] */
  AIErr (*GetAlignment)(TCWidgetRef widget, int32_t* alignment);
  /* #34 Sets the text alignment. [main thread] */
  AIErr (*SetAlignment)(TCWidgetRef widget, int32_t alignment);
  /* #35 Whether the user may change the text of a field or text view. [main thread] */
  AIErr (*IsEditable)(TCWidgetRef widget, AIBoolean* editable);
  /* #36 Lets the user change the text (non-zero) or not. [main thread] */
  AIErr (*SetEditable)(TCWidgetRef widget, AIBoolean editable);
  /* #37 Gives the widget the keyboard focus (a field's insertion point goes to the end of its text); a
     field that loses it raises kTCValueChangedEvent. [main thread] */
  AIErr (*Focus)(TCWidgetRef widget);
  /* #38 Hands the keyboard focus, wherever it is, to the document window; a field that loses it raises
     kTCValueChangedEvent. widget only has to be a live widget. [main thread] */
  AIErr (*Unfocus)(TCWidgetRef widget);
  /* #39 Whether the widget has the keyboard focus. [main thread] */
  AIErr (*HasFocus)(TCWidgetRef widget, AIBoolean* focused);
  /* #40 The character the last typed key produced in the field (control characters included, Backspace
     "\x08"); kept until the next typed character; "" before the first. Host-owned until then.
     [main thread] */
  AIErr (*GetLastKeyString)(TCWidgetRef widget, const char** keyString);
  /* #41 Ties a label to a field: a click on the label focuses the field. [main thread] */
  AIErr (*AssociateField)(TCWidgetRef label, TCWidgetRef field);

  /* #42 Web view: starts loading url and returns at once; the page becomes the current history entry
     and the later entries are dropped. Another kind of widget is refused, here and below. [main thread] */
  AIErr (*LoadURL)(TCWidgetRef webView, const char* url);
  /* #43 The address shown, "" before the first load; host-owned until the next navigation.
     [main thread] */
  AIErr (*GetCurrentURL)(TCWidgetRef webView, const char** url);
  /* #44 Loads the current entry again; nothing before the first load. [main thread] */
  AIErr (*Reload)(TCWidgetRef webView);
  /* #45 One entry back through the history; nothing when there is none in that direction. [main thread] */
  AIErr (*GoBack)(TCWidgetRef webView);
  /* #46 One entry forward through the history; nothing when there is none in that direction.
     [main thread] */
  AIErr (*GoForward)(TCWidgetRef webView);
} TCWindowSuite;

#ifdef __cplusplus
}
#endif

#endif
