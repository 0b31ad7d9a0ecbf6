"""The Flatpak manifest, checked as far as a machine without KDE's runtime can: what
flatpak-builder reads of it, the rules Flathub's linter holds it to, the commit its source
names, and the game as its build installs it under /app.
    flatpak.py manifest MANIFEST WORK_DIR
    flatpak.py source MANIFEST WORK_DIR
    flatpak.py install MANIFEST CMAKE BUILD_DIR WORK_DIR
"""

import gzip
import json
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

import gi

gi.require_version("GLib", "2.0")
from gi.repository import GLib  # noqa: E402

APP_ID = "fr.lumparde.tressac"
# A window on Wayland or else X11, with the GPU: the game needs nothing more.
FINISH_ARGS = ["--socket=wayland", "--socket=fallback-x11", "--share=ipc", "--device=dri"]
HERE = Path(__file__).resolve().parent


def fail(*problems):
    for problem in problems:
        print(problem, file=sys.stderr)
    sys.exit(1)


def fresh(work):
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    (work / "home").mkdir()


def flatpak_builder(work, *args):
    """flatpak-builder run in the work folder, which takes its state and cache, with a home of
    its own there: nothing is written beside the sources or in the user's home."""
    env = dict(os.environ, HOME=str(work / "home"), XDG_CACHE_HOME=str(work / "home/.cache"))
    return subprocess.run(
        ["flatpak-builder", *args], cwd=work, env=env, capture_output=True, text=True
    )


def read_manifest(manifest, work):
    """The manifest as flatpak-builder reads it. A key it does not know, or a value of the wrong
    type, only makes it warn on stderr and go on, so any word there fails."""
    shown = flatpak_builder(work, "--show-manifest", str(manifest))
    if shown.returncode != 0 or shown.stderr:
        fail(shown.stderr, f"flatpak-builder --show-manifest: status {shown.returncode}")
    return json.loads(shown.stdout)


def app_module(manifest):
    modules = manifest.get("modules") or []
    if not modules or not isinstance(modules[-1], dict):
        fail("the manifest builds no module of its own")
    return modules[-1]


def all_modules(modules):
    for module in modules:
        if isinstance(module, dict):
            yield module
            yield from all_modules(module.get("modules") or [])


def defines(module):
    """The -DNAME=VALUE of the module's configuration, by name."""
    found = {}
    for opt in module.get("config-opts") or []:
        if m := re.fullmatch(r"-D([A-Za-z_][A-Za-z0-9_]*)(?::[A-Z]+)?=(.*)", opt):
            found[m.group(1)] = m.group(2)
    return found


def check_manifest(path, work):
    manifest = read_manifest(path, work)
    problems = []

    def want(condition, problem):
        if not condition:
            problems.append(problem)

    app_id = manifest.get("id") or manifest.get("app-id")
    want(app_id == APP_ID, f"the manifest's id is {app_id!r}, not {APP_ID!r}")
    want(path.stem == APP_ID, f"the manifest's file is not named by its id: {path.name}")
    want(manifest.get("runtime") == "org.kde.Platform", "the runtime is not KDE's")
    want(manifest.get("sdk") == "org.kde.Sdk", "the SDK is not KDE's")
    version = manifest.get("runtime-version")
    want(
        isinstance(version, str) and re.fullmatch(r"6\.\d+", version),
        f"the runtime's version {version!r} is no branch of KDE's runtime of Qt 6",
    )
    command = manifest.get("command")
    want(
        isinstance(command, str) and command and "/" not in command,
        f"the command {command!r} is not a program's name (Flathub refuses a path)",
    )
    # Flathub chooses the branch itself, and keeps the debug information apart.
    for key in ("branch", "default-branch"):
        want(manifest.get(key) in (None, "stable", "beta"), f"the manifest sets its {key}")
    want("/lib/debug" not in (manifest.get("cleanup") or []), "the cleanup drops /lib/debug")

    finish_args = manifest.get("finish-args") or []
    want(
        sorted(finish_args) == sorted(FINISH_ARGS),
        f"the finish-args are {finish_args}, not exactly {FINISH_ARGS}",
    )

    modules = list(all_modules(manifest.get("modules") or []))
    for options in [manifest.get("build-options") or {}] + [
        m.get("build-options") or {} for m in modules
    ]:
        want(
            "--share=network" not in (options.get("build-args") or []),
            "a build reaches the network",
        )
    for module in modules:
        name = module.get("name")
        for source in module.get("sources") or []:
            want(
                not isinstance(source, dict) or source.get("type") != "dir",
                f"module {name} builds a folder, not a commit",
            )

    app = app_module(manifest)
    want(app.get("name") == "tressac", f"the game's module is named {app.get('name')!r}")
    # Plain cmake draws a warning from Flathub's linter, and the default is autotools.
    want(
        app.get("buildsystem") == "cmake-ninja",
        f"the game is built with {app.get('buildsystem')!r}, not cmake-ninja",
    )
    # flatpak-builder configures CMake in the sources themselves unless told otherwise.
    want(app.get("builddir") is True, "the game is built among its sources")
    opts = defines(app)
    want("CMAKE_INSTALL_PREFIX" not in opts, "the module sets the prefix Flatpak gives")
    # Release drops the debug information Flathub keeps in the .Debug extension, and draws the
    # linter's warning; any other type is no release build, an error.
    want(
        opts.get("CMAKE_BUILD_TYPE") == "RelWithDebInfo",
        f"the build type is {opts.get('CMAKE_BUILD_TYPE')!r}, not RelWithDebInfo",
    )
    want(opts.get("BUILD_TESTING") == "OFF", "the Flatpak's build builds the tests")

    sources = app.get("sources") or []
    want(len(sources) == 1, f"the game's module has {len(sources)} sources, not one")
    source = sources[0] if sources and isinstance(sources[0], dict) else {}
    want(source.get("type") == "git", f"the game's source is {source.get('type')!r}, not git")
    commit = source.get("commit")
    want(
        isinstance(commit, str) and re.fullmatch(r"[0-9a-f]{40}", commit),
        f"the source names no whole commit: {commit!r}",
    )
    want("branch" not in source, "the source follows a branch, which moves")
    # The one thing Flathub's copy changes: there the public address, here the folder of the
    # manifest, since there is no public one.
    want("url" not in source, "the source names an address: the project has none")
    want(source.get("path") == ".", "the source is not the manifest's own repository")

    if problems:
        fail(*problems)


def run(*args):
    """A tool's status and all it said."""
    done = subprocess.run([str(a) for a in args], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def git(repo, *args):
    return subprocess.run(["git", "-C", str(repo), *args], capture_output=True, text=True)


def check_source(path, work):
    manifest = read_manifest(path, work)
    app = app_module(manifest)
    source = (app.get("sources") or [{}])[0]
    repo = (path.parent / source.get("path", ".")).resolve()
    commit = source.get("commit", "")
    top = git(repo, "rev-parse", "--show-toplevel")
    if top.returncode != 0 or Path(top.stdout.strip()).resolve() != repo:
        fail(f"{repo} is not the top of a git checkout: {top.stderr.strip()}")
    if git(repo, "cat-file", "-e", f"{commit}^{{commit}}").returncode != 0:
        shallow = git(repo, "rev-parse", "--is-shallow-repository").stdout.strip()
        clone = ", a shallow clone" if shallow == "true" else ""
        fail(f"the commit {commit} is not in {repo}{clone}")
    if git(repo, "merge-base", "--is-ancestor", commit, "HEAD").returncode != 0:
        fail(f"the commit {commit} is not in the history of HEAD")

    problems = []
    # The tree built gives the game its id, and knows each setting the manifest passes.
    for name in ("desktop", "metainfo.xml"):
        shown = git(repo, "show", f"{commit}:desktop/{APP_ID}.{name}")
        if shown.returncode != 0:
            problems.append(f"the commit has no desktop/{APP_ID}.{name}")
        elif name == "metainfo.xml" and ET.fromstring(shown.stdout).findtext("id") != APP_ID:
            problems.append(f"the commit's metainfo has another id than {APP_ID}")
    for name in defines(app):
        if not name.startswith("CMAKE_"):
            found = git(repo, "grep", "-q", "-w", name, commit, "--", "*CMakeLists.txt", "*.cmake")
            if found.returncode != 0:
                problems.append(f"the commit's build knows no {name}")
    if problems:
        fail(*problems)

    # flatpak-builder fetches the commit from the repository as a build would; no runtime is
    # needed for that.
    fetched = flatpak_builder(
        work, "--download-only", f"--state-dir={work / 'state'}", str(work / "app"), str(path)
    )
    if fetched.returncode != 0:
        fail(fetched.stdout, fetched.stderr, f"flatpak-builder could not fetch {commit}")


def png_size(file):
    header = file.read_bytes()[:24]
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


def check_install(path, cmake, build, work):
    manifest = read_manifest(path, work)
    command = manifest.get("command")
    stage = work / "stage"
    # As the manifest's build installs it, into /app, here staged in a folder.
    installed = subprocess.run(
        [cmake, "--install", str(build), "--prefix", "/app"],
        env=dict(os.environ, DESTDIR=str(stage)),
        capture_output=True,
        text=True,
    )
    if installed.returncode != 0:
        fail(installed.stdout, installed.stderr, "cmake --install --prefix /app failed")

    problems = []

    def want(condition, problem):
        if not condition:
            problems.append(problem)

    # Flatpak keeps only /app of what a build installs.
    outside = [str(p) for p in stage.iterdir() if p.name != "app"]
    want(not outside, f"installed outside /app: {outside}")
    app = stage / "app"
    program = app / "bin" / command
    want(
        program.is_file() and os.access(program, os.X_OK),
        f"no program /app/bin/{command}, the manifest's command",
    )
    want(not (app / "games").exists(), "a games folder under /app")

    share = app / "share"
    entries = sorted(p.name for p in (share / "applications").glob("*"))
    want(entries == [f"{APP_ID}.desktop"], f"the desktop entries are {entries}")
    entry = share / "applications" / f"{APP_ID}.desktop"
    if entry.is_file():
        _, said = run("desktop-file-validate", entry)
        want(not said, f"the entry: {said}")
        keys = GLib.KeyFile.new()
        keys.load_from_file(str(entry), GLib.KeyFileFlags.NONE)

        def key(name):
            try:
                return keys.get_string("Desktop Entry", name)
            except GLib.Error:
                return None

        # Flatpak makes the exported entry run the sandbox's own program of that name or path.
        exec_line = key("Exec") or ""
        ok, argv = GLib.shell_parse_argv(exec_line) if exec_line else (False, [])
        want(
            ok and argv[0] in (command, f"/app/bin/{command}"),
            f"the entry starts {exec_line!r}, not the program /app/bin/{command}",
        )
        want("flatpak run" not in exec_line, "the entry runs flatpak itself")
        want(key("Icon") == APP_ID, f"the entry's icon is {key('Icon')!r}, not {APP_ID}")
        for hidden in ("Hidden", "NoDisplay"):
            want(key(hidden) in (None, "false"), f"the entry is hidden ({hidden})")

    hicolor = share / "icons" / "hicolor"
    sizes = []
    for icon in sorted(hicolor.glob("*/apps/*")):
        folder = icon.parent.parent.name
        want(icon.name == f"{APP_ID}.png", f"an icon not named by the id: {folder}/{icon.name}")
        size = png_size(icon)
        want(size and folder == f"{size[0]}x{size[1]}", f"the icon in {folder} is {size}")
        if size:
            sizes.append(size[0])
    # Flathub's catalogue shows the 128-pixel icon, which compose makes from one as large.
    want(sizes and max(sizes) >= 128, f"no icon of 128 pixels or more: {sizes}")

    metainfo = share / "metainfo" / f"{APP_ID}.metainfo.xml"
    if not metainfo.is_file():
        problems.append(f"no /app/share/metainfo/{APP_ID}.metainfo.xml")
    else:
        component = ET.parse(metainfo).getroot()
        component_id = component.findtext("id")
        want(component_id == APP_ID, f"the metainfo's id is {component_id!r}")
        want(component.get("type") == "desktop-application", "the component is no application")
        launchable = component.find("launchable[@type='desktop-id']")
        want(
            launchable is not None and launchable.text == f"{APP_ID}.desktop",
            "the metainfo launches no entry named by the id",
        )
        want(component.findtext("provides/binary") == command, "the metainfo names another program")
        want(component.findtext("developer/name"), "the metainfo names no developer")
        want(component.findtext("project_license"), "the metainfo names no licence")
        # The project's own rule of the hints accepted, as for the source's metainfo.
        status, said = run(HERE / "package.sh", "metainfo", metainfo)
        want(status == 0, f"appstreamcli validate: {said}")

        # The catalogue and icons flatpak-builder composes at the end of a build.
        composed = work / "composed"
        status, said = run(
            "appstreamcli", "compose", "--no-net", "--no-color", "--prefix=/",
            f"--origin={APP_ID}", f"--components={APP_ID}", f"--result-root={composed}",
            f"--data-dir={composed}/app-info/xmls",
            f"--icons-dir={composed}/app-info/icons/flatpak",
            f"--hints-dir={composed}/hints", app,
        )
        catalog = composed / "app-info" / "xmls" / f"{APP_ID}.xml.gz"
        if status != 0 or not catalog.is_file():
            problems.append(f"appstreamcli compose: {said}")
        else:
            ids = [c.findtext("id") for c in ET.fromstring(gzip.decompress(catalog.read_bytes()))]
            want(ids == [APP_ID], f"the composed catalogue holds {ids}")
            icon = composed / "app-info" / "icons" / "flatpak" / "128x128" / f"{APP_ID}.png"
            want(icon.is_file(), "compose made no 128-pixel icon for the catalogue")

    if problems:
        fail(*problems)


def main():
    usage = (
        "usage: flatpak.py manifest|source MANIFEST WORK_DIR"
        " | install MANIFEST CMAKE BUILD_DIR WORK_DIR"
    )
    if len(sys.argv) < 4:
        fail(usage)
    what, manifest, work = sys.argv[1], Path(sys.argv[2]).resolve(), Path(sys.argv[-1]).resolve()
    fresh(work)
    if what == "manifest" and len(sys.argv) == 4:
        check_manifest(manifest, work)
    elif what == "source" and len(sys.argv) == 4:
        check_source(manifest, work)
    elif what == "install" and len(sys.argv) == 6:
        check_install(manifest, sys.argv[3], Path(sys.argv[4]), work)
    else:
        fail(usage)


if __name__ == "__main__":
    main()
