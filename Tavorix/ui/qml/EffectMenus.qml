import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavorix.Ui

// The four effect menus side by side: vanishing (a way back while vanished), body looks, the
// figure and fireworks, and the costume.
RowLayout {
    id: menus

    required property var model
    // The effect choices: EffectKind values, the looks a list of them.
    readonly property var effects: model.effects
    // The row's width, given by the window, so that it does not follow the menus' labels.
    property real room: 588
    // Whether four equal menus would cut a label: then each menu keeps its label's width.
    readonly property bool squeezed: {
        let widest = 0
        for (let i = 0; i < children.length; ++i) {
            if (children[i].visible)
                widest = Math.max(widest, children[i].implicitWidth)
        }
        return 4 * widest + 3 * spacing > room
    }

    readonly property var vanishIcons: ({ wiper: "wiper", burn: "flame", dust: "wind",
                                          pixels: "grid", melt: "drop-fill" })
    readonly property var lookIcons: ({ cartoon: "palette", neon: "light-max",
                                        fire: "flame-circle", lightning: "bolt",
                                        clones: "people", fireworks: "fireworks" })
    readonly property var bodyKinds: EffectChoices.bodyLooks.map(look => look.value)
    readonly property var activeBody: EffectChoices.bodyLooks
        .filter(look => effects.looks.indexOf(look.value) >= 0).map(look => look.name)
    readonly property var activeFigure: {
        const names = []
        if (effects.looks.indexOf(EffectChoices.fireworks.value) >= 0)
            names.push(EffectChoices.fireworks.name)
        const walker = EffectChoices.walkers.find(w => w.value === effects.walker)
        if (walker)
            names.push(walker.name)
        return names
    }
    readonly property var activeCostume: {
        const costume = EffectChoices.costumes.find(c => c.value === effects.costume)
        return costume ? [costume.name] : []
    }

    spacing: 8

    EffectMenu {
        keepsLabel: menus.squeezed
        objectName: "vanishMenu"
        visible: menus.effects.vanish === EffectKind.NoVanish
        iconName: "wand-stars"
        title: "Eltűnés"
        menu: DarkMenu {
            objectName: "vanishEntries"
            Repeater {
                model: EffectChoices.vanishes
                delegate: MenuEntry {
                    required property var modelData
                    objectName: "vanish-" + modelData.raw
                    text: modelData.name
                    icon.source: "icons/" + menus.vanishIcons[modelData.raw] + ".svg"
                    onTriggered: menus.effects.toggleVanish(modelData.value)
                }
            }
        }
    }
    FlatButton {
        keepsLabel: menus.squeezed
        objectName: "returnButton"
        visible: menus.effects.vanish !== EffectKind.NoVanish
        expands: true
        text: "Visszatérés"
        icon.source: "icons/arrow-uturn.svg"
        fill: Theme.mint
        foreground: Theme.base
        ToolTip.visible: hovered
        ToolTip.text: "Újra látszani fogsz"
        onClicked: menus.effects.toggleVanish(EffectKind.Wiper)
    }
    EffectMenu {
        keepsLabel: menus.squeezed
        objectName: "bodyMenu"
        iconName: "figure-stand"
        title: "Testeffekt"
        active: menus.activeBody
        menu: DarkMenu {
            objectName: "bodyEntries"
            MenuEntry {
                objectName: "bodyNone"
                text: "Nincs"
                onTriggered: menus.effects.clearLooks(menus.bodyKinds)
            }
            MenuSeparator {}
            Repeater {
                model: EffectChoices.bodyLooks
                delegate: LookItem {
                    effects: menus.effects
                    icons: menus.lookIcons
                }
            }
        }
    }
    EffectMenu {
        keepsLabel: menus.squeezed
        objectName: "figureMenu"
        iconName: "sparkles"
        title: "Háttér, figura"
        active: menus.activeFigure
        menu: DarkMenu {
            objectName: "figureEntries"
            MenuEntry {
                objectName: "figureNone"
                text: "Nincs"
                onTriggered: {
                    menus.effects.walker = EffectKind.NoWalker
                    menus.effects.applyEffects()
                }
            }
            MenuSeparator {}
            LookItem {
                modelData: EffectChoices.fireworks
                effects: menus.effects
                icons: menus.lookIcons
            }
            MenuSeparator {}
            Repeater {
                model: EffectChoices.walkers
                delegate: ChoiceItem {
                    required property var modelData
                    objectName: "walker-" + modelData.raw
                    text: modelData.name
                    // The figure's own drawing, in its own colours.
                    icon.source: modelData.picture
                    icon.color: "transparent"
                    icon.width: 20
                    icon.height: 20
                    on: menus.effects.walker === modelData.value
                    onChosen: (on) => {
                        menus.effects.walker = on ? modelData.value : EffectKind.NoWalker
                        menus.effects.applyEffects()
                    }
                }
            }
        }
    }
    EffectMenu {
        keepsLabel: menus.squeezed
        objectName: "costumeMenu"
        iconName: "theatermasks"
        title: "Jelmez"
        active: menus.activeCostume
        menu: DarkMenu {
            objectName: "costumeEntries"
            MenuEntry {
                objectName: "costumeNone"
                text: "Nincs"
                onTriggered: {
                    menus.effects.costume = EffectKind.NoCostume
                    menus.effects.applyEffects()
                }
            }
            MenuSeparator {}
            Repeater {
                model: EffectChoices.costumes
                delegate: ChoiceItem {
                    required property var modelData
                    objectName: "costume-" + modelData.raw
                    text: modelData.name
                    // The figure's own drawing, in its own colours.
                    icon.source: modelData.picture
                    icon.color: "transparent"
                    icon.width: 20
                    icon.height: 20
                    on: menus.effects.costume === modelData.value
                    onChosen: (on) => {
                        menus.effects.costume = on ? modelData.value : EffectKind.NoCostume
                        menus.effects.applyEffects()
                    }
                }
            }
        }
    }

    // A look's on/off entry: on while the model's looks hold it; choosing it flips that look.
    component LookItem: ChoiceItem {
        id: look
        required property var modelData
        property var effects
        property var icons
        objectName: "look-" + modelData.raw
        text: modelData.name
        icon.source: "icons/" + icons[modelData.raw] + ".svg"
        on: effects.looks.indexOf(modelData.value) >= 0
        onChosen: (on) => {
            const looks = look.effects.looks.filter(kind => kind !== look.modelData.value)
            if (on)
                looks.push(look.modelData.value)
            look.effects.looks = looks
        }
    }
}
