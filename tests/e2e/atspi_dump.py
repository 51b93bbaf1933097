"""Reads the program's windows through the accessibility bus and prints them as JSON.

  --boxes    the open message boxes: [{"title", "text", "buttons", "places"}], places
             giving each button's screen extents
  --tree     every showing window with its objects (role, name, text, states, the names
             of the objects that label each)
  --focused  the focused object: {"role", "name", "text", "parent_role"} or null
(Pop-up menus are not in the tree: see atspi_menu.py.)
Run in a separate process each time, so no cache of an earlier look is ever read.
"""
import json
import sys

import pyatspi

APP = "seekstrip"


def text_of(acc):
    try:
        t = acc.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return None


def extents_of(acc):
    try:
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return [e.x, e.y, e.width, e.height]
    except NotImplementedError:
        return None


def labels_of(acc):
    """The names of the objects that label this one (its "labelled by" relation)."""
    names = []
    for relation in acc.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name or ""
                      for i in range(relation.getNTargets())]
    return names


def node(acc):
    states = acc.getState()
    return {"role": acc.getRoleName(), "name": acc.name or "", "text": text_of(acc),
            "states": [pyatspi.stateToString(s) for s in states.getStates()],
            "extents": extents_of(acc), "labelled_by": labels_of(acc)}


def walk(acc, depth=0):
    yield depth, acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def apps():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and (app.name or "").lower().startswith(APP):
            yield app


def windows():
    for app in apps():
        for i in range(app.childCount):
            win = app.getChildAtIndex(i)
            if win is not None and win.getState().contains(pyatspi.STATE_SHOWING):
                yield win


def boxes():
    out = []
    for win in windows():
        if win.getRole() not in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG):
            continue
        texts, buttons, places = [], [], {}
        for _, acc in walk(win):
            role = acc.getRole()
            if role == pyatspi.ROLE_LABEL and acc.name:
                texts.append(acc.name)
            elif role == pyatspi.ROLE_PUSH_BUTTON and acc.name:
                buttons.append(acc.name)
                places[acc.name] = extents_of(acc)
        out.append({"title": win.name or "", "role": win.getRoleName(),
                    "text": "\n".join(texts), "buttons": buttons, "places": places})
    return out


def tree():
    return [[{"depth": d, **node(acc)} for d, acc in walk(win)] for win in windows()]


def focused():
    for win in windows():
        for _, acc in walk(win):
            if acc.getState().contains(pyatspi.STATE_FOCUSED):
                parent = acc.parent
                return {**node(acc), "parent_role": parent.getRoleName() if parent else None}
    return None


if __name__ == "__main__":
    mode = sys.argv[1] if len(sys.argv) > 1 else "--tree"
    result = {"--boxes": boxes, "--tree": tree, "--focused": focused}[mode]()
    print(json.dumps(result))
